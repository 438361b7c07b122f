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
