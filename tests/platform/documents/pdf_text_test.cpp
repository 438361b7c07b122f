// PDF documents as a reader sees them, written by Qt's PDF writer with two columns, running heads and page
// numbers, as books and papers are set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/documents/pdf_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

class PdfTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tessavo-pdf-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

// Two pages of a book: a running head and a page number on each; a title once, larger than the chapters'
// headings; two columns, a sentence going on from the first into the second, a word hyphenated at a line's
// end, a new paragraph after a gap and one with an indented first line.
const std::vector<std::vector<PlacedText>> kBook = {
    {
        {60, 30, 9, "春天的故事 · 王小明"},
        {60, 100, 28, "春天的故事"},
        {60, 160, 20, "第一章 开始"},
        {60, 200, 12, "今天是2024年3月5日，天气"},
        {60, 216, 12, "很好。我用iPhone打电"},
        {60, 232, 12, "话。This is an exam-"},
        {320, 200, 12, "ple of a hyphenated word."},
        {320, 216, 12, "我们去公园散步。"},
        {320, 260, 12, "第二段。"},
        {340, 276, 12, "缩进的段落。"},
        {290, 810, 10, "1"},
    },
    {
        {60, 30, 9, "春天的故事 · 王小明"},
        {60, 100, 20, "第二章 公园"},
        {60, 140, 12, "看见了很多花。"},
        {280, 810, 10, "- 2 -"},
    },
};

TEST_F(PdfTextTest, ColumnsParagraphsAndHeadingsWithoutPageNumbersOrRunningHeads) {
    WritePdf(folder / "book.pdf", kBook, "春天的故事");
    const std::string bytes = FileBytes(folder / "book.pdf");
    EXPECT_TRUE(documents::LooksLikePdf(bytes));
    const documents::DocumentText text = documents::PdfText(bytes);
    EXPECT_EQ(text.text,
              "春天的故事\n\n第一章 开始\n\n今天是2024年3月5日，天气很好。我用iPhone打电话。This is an example of a "
              "hyphenated word. 我们去公园散步。\n\n第二段。\n\n缩进的段落。\n\n第二章 公园\n\n看见了很多花。");
    ASSERT_EQ(text.chapters.size(), 2u);
    EXPECT_EQ(text.chapters[0].title, "第一章 开始");
    EXPECT_EQ(text.text.substr(text.chapters[1].start, text.chapters[1].title.size()), "第二章 公园");
    EXPECT_EQ(text.chapters[1].title, "第二章 公园");
    EXPECT_EQ(text.title, "春天的故事");
}

// A report set by groff, as a manual is: a running head with the page's number in roman numerals on every page, a
// table, paragraphs with an indented first line and words hyphenated at lines' ends, a bibliography whose entries
// have a hanging indent and follow each other without a gap.
TEST_F(PdfTextTest, ATypesetReportIsReadAsItsReaderSeesIt) {
    std::string troff =
        ".de hd\n'sp 0.5i\n.tl 'Debian Reference''\\\\n%'\n'sp 0.5i\n..\n.de fo\n'bp\n..\n"
        ".wh 0 hd\n.wh -1i fo\n.af % i\n.ll 6i\n.hy 1\n.ps 11\n.vs 13\n"
        "The states and their figures follow.\n.sp\n"
        ".TS\nl n n n.\nAlabama\t13.2\t236\t58\nAlaska\t1.5\t11\t9\nvim\tV:97\tI:390\t3570\n.TE\n.sp\n";
    const std::string paragraph =
        "speaks of personal communication between internationalization committees, "
        "uncharacteristically extraordinarily long words, telecommunications infrastructure "
        "and responsibilities.";
    for (int i = 0; i < 40; ++i) troff += ".ti 2m\nParagraph " + std::to_string(i) + " " + paragraph + "\n.sp 0.3\n";
    const std::string entry =
        "The TeXbook. Addison-Wesley, Reading, Massachusetts, with many more words to wrap the "
        "line around and around again.";
    troff += ".in 2m\n";
    for (int i = 0; i < 10; ++i) troff += ".ti -2m\nAuthor" + std::to_string(i) + ", Donald E. " + entry + "\n.br\n";
    const ProgramRun groff = RunProgram({"groff", "-t", "-Tpdf"}, troff);
    ASSERT_EQ(groff.status, 0) << groff.err;
    const std::string text = documents::PdfText(groff.out).text;

    std::string expected =
        "The states and their figures follow.\n\nAlabama 13.2 236 58\n\nAlaska 1.5 11 9\n\n"
        "vim V:97 I:390 3570";
    for (int i = 0; i < 40; ++i) expected += "\n\nParagraph " + std::to_string(i) + " " + paragraph;
    for (int i = 0; i < 10; ++i) expected += "\n\nAuthor" + std::to_string(i) + ", Donald E. " + entry;
    EXPECT_EQ(text, expected);
}

// What stands in a page's margin is left out only when it repeats there: at the same place on several pages, with
// the same text but for its page numbers (arabic or roman, even set against the text).
TEST_F(PdfTextTest, AMarginLosesOnlyTheRunningHeadsAndPageNumbers) {
    std::vector<std::vector<PlacedText>> pages;
    const char* heads[] = {"Debian 参考手册i", "Debian 参考手册ii", "Debian 参考手册iii", "Debian 参考手册iv"};
    const char* bodies[] = {"第一页。", "第二页。", "第三页。", "第四页。"};
    for (int page = 0; page < 4; ++page) pages.push_back({{60, 40, 10, heads[page]}, {60, 200, 12, bodies[page]}});
    // An exam's answer choices near the foot of two pages, at different places; a footnote; a page's number.
    pages[0].push_back({60, 790, 12, "A. 0.3 B. 0.5 C. 0.7 D. 0.9"});
    pages[2].push_back({60, 770, 12, "A. 0.2 B. 0.4 C. 0.6 D. 0.8"});
    pages[3].push_back({60, 800, 9, "1 参见第3章。"});
    pages[1].push_back({290, 810, 10, "12"});
    // A table's rows, each cell placed apart.
    pages[1].push_back({60, 300, 12, "Alabama"});
    pages[1].push_back({160, 300, 12, "13.2"});
    pages[1].push_back({220, 300, 12, "236"});
    pages[1].push_back({60, 316, 12, "vim"});
    pages[1].push_back({160, 316, 12, "V:97,"});
    pages[1].push_back({220, 316, 12, "I:390"});
    WritePdf(folder / "exam.pdf", pages);
    EXPECT_EQ(documents::PdfText(FileBytes(folder / "exam.pdf")).text,
              "第一页。\n\nA. 0.3 B. 0.5 C. 0.7 D. 0.9 第二页。\n\nAlabama 13.2 236\n\nvim V:97, I:390\n\n第三页。"
              "\n\nA. 0.2 B. 0.4 C. 0.6 D. 0.8 第四页。\n\n1 参见第3章。");
}

TEST_F(PdfTextTest, AnEncryptedOrBrokenDocumentSaysWhy) {
    WritePdf(folder / "plain.pdf", {{{60, 100, 12, "A secret."}}});
    const ProgramRun qpdf = RunProgram({"qpdf", "--encrypt", "user", "owner", "256", "--",
                                        (folder / "plain.pdf").string(), (folder / "locked.pdf").string()});
    ASSERT_EQ(qpdf.status, 0) << qpdf.err;
    const struct {
        std::string bytes, why;
    } table[] = {
        {FileBytes(folder / "locked.pdf"), "it is encrypted"},
        {"%PDF-1.4\nand nothing a PDF holds", "it is no PDF document"},
        {FileBytes(folder / "plain.pdf").substr(0, 300), "it is no PDF document"},
    };
    for (const auto& row : table) {
        try {
            documents::PdfText(row.bytes);
            ADD_FAILURE() << row.why << ": read";
        } catch (const documents::UnreadableDocument& why) {
            EXPECT_EQ(std::string(why.what()), row.why);
        }
    }
}

}  // namespace
