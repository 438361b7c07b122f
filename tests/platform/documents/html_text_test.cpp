// HTML as a reader sees it: the text of real-world markup, in reading order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/documents/html_text.h"

using documents::HtmlText;
using documents::LooksLikeHtml;

namespace {

std::string TextOf(const std::string& html, const std::string& encoding = "") {
    const auto document = HtmlText(html, encoding, "en_US.UTF-8");
    return document ? document->text : "<no document>";
}

TEST(HtmlTextTest, WhatAReaderSeesInReadingOrder) {
    const struct {
        const char* what;
        std::string html, text;
    } table[] = {
        {"inline markup joins its text; entities are characters",
         "<p>今天<em>天气</em>很<b>好</b> &amp; <a href='x'>fine</a>&nbsp;day &lt;3</p>",
         "今天天气很好 & fine\u00a0day <3"},
        {"what no reader sees is not read",
         "<html><head><title>T</title><style>p{}</style><script>var a = 'x';</script></head><body>"
         "<noscript>enable it</noscript><template><p>t</p></template><p hidden>hidden</p>"
         "<span aria-hidden='true'>icon</span><img src='a.png' alt='a picture'><svg><text>s</text></svg>"
         "<p>Seen.</p></body></html>",
         "Seen."},
        {"blocks stand apart by a blank line, table cells by a space, <br> breaks the line",
         "<h1>Chapter one</h1><p>First line<br>second line</p><ul><li>apples</li><li>pears</li></ul>"
         "<table><tr><td>A</td><td>B</td></tr><tr><th>C</th><td>D</td></tr></table><div>end</div>",
         "Chapter one\n\nFirst line\nsecond line\n\napples\n\npears\n\nA B\n\nC D\n\nend"},
        {"blanks collapse; a wrapped line is a space in Latin text and nothing inside Chinese",
         "<p>The ship   left\n  the harbour.\t我们去\n公园散步，\n看见了花。</p>",
         "The ship left the harbour. 我们去公园散步，看见了花。"},
        {"preformatted text keeps its lines", "<pre>line one\nline two</pre><p>after</p>",
         "line one\nline two\n\nafter"},
        {"footnote markers and the links back are not read (pandoc's and EPUB's markup)",
         "<p>A claim<a href='#fn1' class='footnote-ref' id='fnref1' role='doc-noteref'><sup>1</sup></a>."
         " Another<a epub:type='noteref' href='#n2'>2</a>.</p>"
         "<section class='footnotes' role='doc-endnotes'><ol><li id='fn1'><p>The note."
         "<a href='#fnref1' class='footnote-back' role='doc-backlink'>\u21a9\ufe0e</a></p></li></ol></section>",
         "A claim. Another.\n\nThe note."},
        {"broken markup is read as browsers read it", "<div><p>one<p>two</div></span><li>three", "one\n\ntwo\n\nthree"},
        {"a page's furniture is not read: navigation bars (HTML's, Sphinx's, DocBook's), previous and next links, "
         "page-break marks",
         "<nav><a href='index.html'>Home</a></nav><div class='related' role='navigation'><h3>Navigation</h3>"
         "<ul><li><a href='genindex.html'>index</a></li></ul></div><div class='navheader'>Chapter 2. Next</div>"
         "<p>Page one ends<span epub:type='pagebreak' id='p2' title='2'>2</span> here.</p>"
         "<p>It ends<span role='doc-pagebreak'>3</span>.</p><p><a rel='prev' href='a.html'>Back</a>"
         "<a href='b.html' rel='next'>Onwards</a></p>",
         "Page one ends here.\n\nIt ends."},
    };
    for (const auto& row : table) EXPECT_EQ(TextOf(row.html), row.text) << row.what;
}

// Chapters begin at the top-level headings: <h1>, or <h2> in a document without <h1>; each is called by its heading.
TEST(HtmlTextTest, ChaptersBeginAtTheTopLevelHeadingsUnderTheirTitles) {
    const struct {
        const char* html;
        std::vector<std::string> chapters;  // each chapter's title, which is also how the text goes on from its start
    } table[] = {
        {"<h1>One</h1><p>a.</p><h2>Part</h2><p>b.</p><h1>Two</h1><p>c.</p>", {"One", "Two"}},
        {"<p>Before.</p><h2>One</h2><p>a.</p><h2>Two</h2>", {"One", "Two"}},
        {"<h1>\n  第一章 <em>开始</em>\n<a role='doc-noteref' href='#n'>1</a></h1><p>a.</p>", {"第一章 开始"}},
        {"<h1></h1><h1> </h1><p>Empty headings begin no chapter.</p>", {}},
        {"<p>No headings.</p>", {}},
    };
    for (const auto& row : table) {
        const auto document = HtmlText(row.html, "", "C");
        ASSERT_TRUE(document);
        ASSERT_EQ(document->chapters.size(), row.chapters.size()) << row.html;
        for (std::size_t i = 0; i < row.chapters.size(); ++i) {
            EXPECT_EQ(document->chapters[i].title, row.chapters[i]) << row.html;
            EXPECT_EQ(document->text.substr(document->chapters[i].start, row.chapters[i].size()), row.chapters[i]);
        }
    }
}

TEST(HtmlTextTest, TheTitleAndAuthorAreTheHeadsOwn) {
    const auto page = HtmlText(
        "<html><head><title>\n 春天的\n故事 </title><meta name='author' content='王小明'>"
        "</head><body><svg><title>Not this</title></svg><p>Text.</p></body></html>",
        "", "C");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, "春天的 故事");
    EXPECT_EQ(page->author, "王小明");
    const auto bare = HtmlText("<p>Text.</p>", "", "C");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->title, "");
    EXPECT_EQ(bare->author, "");
}

// An ordered list's items are read with their numbers as a browser shows them, so that "see step 2" has its
// anchor: from the list's start, in its type, counting down when reversed, an item's value setting the count.
TEST(HtmlTextTest, OrderedListsAreReadWithTheirNumbers) {
    const struct {
        std::string html, text;
    } table[] = {
        {"<ol><li>one</li><li>two</li></ol><p>See step 2.</p>", "1. one\n\n2. two\n\nSee step 2."},
        {"<ol start='3' type='a'><li>c</li><li value='10'>j</li></ol>", "c. c\n\nj. j"},
        {"<ol type='I' reversed><li>x</li><li>y</li></ol>", "II. x\n\nI. y"},
        {"<ol><li>outer<ol type='i'><li>inner</li></ol></li></ol>", "1. outer\n\ni. inner"},
        {"<ul><li>bullet</li></ul>", "bullet"},
    };
    for (const auto& row : table) EXPECT_EQ(TextOf(row.html), row.text) << row.html;
}

// The encoding is the one given, else the one the page declares (its byte-order mark, or a meta element in its
// first 1,024 bytes), else the one found in its bytes.
TEST(HtmlTextTest, TheEncodingIsTheOneGivenElseDeclaredElseFound) {
    const std::string gb18030 = "<p>\xc4\xe3\xba\xc3</p>";  // 你好
    EXPECT_EQ(TextOf("<meta charset=\"gb18030\">" + gb18030), "你好");
    EXPECT_EQ(TextOf("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">" + gb18030), "你好");
    EXPECT_EQ(TextOf(gb18030, "GB18030"), "你好");
    EXPECT_EQ(TextOf("<p>你好</p>"), "你好") << "undeclared, valid UTF-8";
    EXPECT_EQ(TextOf("\xEF\xBB\xBF<p>你好</p>"), "你好") << "a byte-order mark";
    // A page whose charset follows its title, and GB18030's four-byte characters under a GBK label, as the
    // authors' tools write them: read as browsers read them.
    const auto page = HtmlText(
        "<html><head><title>\xb4\xba\xcc\xec</title><meta charset='gbk'></head><body><p>"
        "\x95\x32\x82\x36\xd7\xd6</p></body></html>",
        "", "C");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title, "春天");
    EXPECT_EQ(page->text, "𠀀字");
    EXPECT_EQ(TextOf("<meta charset=iso-8859-1><p>caf\xe9 \x80</p>"), "café €") << "Latin-1 is windows-1252";
}

TEST(HtmlTextTest, TheLanguageIsTheDocumentsOwn) {
    EXPECT_EQ(HtmlText("<html lang='zh-CN'><p>你好</p></html>", "", "C")->language, "zh-CN");
    EXPECT_EQ(HtmlText("<html xml:lang='en-GB'><p>Hi</p></html>", "", "C")->language, "en-GB");
    EXPECT_EQ(HtmlText("<p>Hi</p>", "", "C")->language, "");
    EXPECT_FALSE(HtmlText("", "", "C").has_value()) << "no document at all";
}

TEST(HtmlTextTest, ADocumentIsKnownByItsStart) {
    const struct {
        const char* start;
        bool html;
    } table[] = {
        {"<!DOCTYPE html><html>", true},
        {"\xEF\xBB\xBF\n  <!doctype HTML>", true},
        {"<html lang='en'><body>", true},
        {"<?xml version='1.0'?>\n<html xmlns='http://www.w3.org/1999/xhtml'>", true},
        {"a < b and <html> is a tag", false},
        {"<?xml version='1.0'?><book/>", false},
        {"", false},
    };
    for (const auto& row : table) EXPECT_EQ(LooksLikeHtml(row.start), row.html) << row.start;
}

}  // namespace
