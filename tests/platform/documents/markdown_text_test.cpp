// Markdown as a reader sees it once rendered: CommonMark by cmark, then read as HTML.
#include <gtest/gtest.h>

#include <string>

#include "platform/documents/markdown_text.h"

using documents::MarkdownText;

namespace {

TEST(MarkdownTextTest, WhatAReaderSeesOfTheRenderedDocument) {
    const struct {
        const char* what;
        std::string markdown, text;
    } table[] = {
        {"emphasis, links and code spans are their text; pictures are left out",
         "Some *emphasis*, **strong**, `code` and a [link](http://example.com) ![a picture](p.png)here.",
         "Some emphasis, strong, code and a link here."},
        {"headings, paragraphs, list items and code blocks stand apart",
         "# Title\n\nA paragraph\nwrapped.\n\n- one\n- two\n\n```\nlet x\n```\n\n> quoted",
         "Title\n\nA paragraph wrapped.\n\none\n\ntwo\n\nlet x\n\nquoted"},
        {"raw HTML is read as HTML", "<div>raw <b>bold</b></div><script>no()</script>\n\nafter", "raw bold\n\nafter"},
        {"a wrapped Chinese line has no space", "我们去公园散步，\n看见了很多花。", "我们去公园散步，看见了很多花。"},
    };
    for (const auto& row : table) EXPECT_EQ(MarkdownText(row.markdown, "C").text, row.text) << row.what;
}

TEST(MarkdownTextTest, ChaptersBeginAtTheTopLevelHeadings) {
    const auto document = MarkdownText("# One\n\na.\n\n## Part\n\nb.\n\n# Two *parts*\n\nc.", "C");
    ASSERT_EQ(document.chapters.size(), 2u);
    EXPECT_EQ(document.text.substr(document.chapters[0].start, 3), "One");
    EXPECT_EQ(document.chapters[0].title, "One");
    EXPECT_EQ(document.text.substr(document.chapters[1].start, 3), "Two");
    EXPECT_EQ(document.chapters[1].title, "Two parts");
}

// Front matter is the document's metadata, not its text: its title, its (first) author, its language and date; a rule
// that opens no front matter, or front matter never closed, is read as Markdown.
TEST(MarkdownTextTest, FrontMatterIsTheDocumentsMetadata) {
    const auto document = MarkdownText(
        "---\r\ntitle: \"春天的故事\"\r\nauthor:\r\n  - 王小明\r\n  - 李四\r\nlang: zh-CN\r\ndate: 2024-03-05\r\n"
        "...\r\n\r\n# 第一章\r\n\r\n今天天气很好。\r\n",
        "C");
    EXPECT_EQ(document.text, "第一章\n\n今天天气很好。");
    EXPECT_EQ(document.title, "春天的故事");
    EXPECT_EQ(document.author, "王小明");
    EXPECT_EQ(document.language, "zh-CN");
    EXPECT_EQ(document.date, "2024-03-05");
    EXPECT_EQ(MarkdownText("---\ntitle: [One, Two]\nauthor: 'A. Writer'\n---\nText.", "C").author, "A. Writer");
    EXPECT_EQ(MarkdownText("---\ntitle: [One, Two]\n---\nText.", "C").title, "One");
    const auto unclosed = MarkdownText("---\nNot front matter.\n", "C");
    EXPECT_EQ(unclosed.text, "Not front matter.");
    EXPECT_EQ(unclosed.title, "");
}

}  // namespace
