// The lines of plain-text books that are chapters' headings, and the lines that only look like them.
#include <gtest/gtest.h>

#include <string>

#include "platform/documents/chapter_lines.h"

namespace {

// The table sets near twins against each other. 第三章你是谁？ is a heading though no space follows its
// number, while 第一章讲的是春天。 is a sentence. "BOOK IV" has a Roman numeral, but "Civil" in "Book Civil
// War" is no number, although each of its letters is a Roman digit.
TEST(ChapterLinesTest, HeadingsAreKnownAndSentencesAreNot) {
    const struct {
        std::u16string line;
        bool heading;
    } table[] = {
        {u"第一章 春天", true},
        {u"　　第一章　春天", true},
        {u"第12回", true},
        {u"第１２回 宝玉", true},
        {u"第二百三十一章：重逢", true},
        {u"第三章你是谁？", true},
        {u"卷三 离别", true},
        {u"楔子", true},
        {u"尾声", true},
        {u"番外一 夏天", true},
        {u"Chapter 1", true},
        {u"CHAPTER XII. The Trial", true},
        {u"Chapter Twenty-One", true},
        {u"Chapter twenty one: Home", true},
        {u"Part Two", true},
        {u"BOOK IV", true},
        {u"Chapter 3 - The Storm", true},
        {u"Prologue", true},
        {u"第一章讲的是春天。", false},
        {u"第一章的内容，", false},
        {u"第一次见面的时候我们都很紧张，谁也没有说话，就这样一直坐到了天黑，后来他才慢慢开口", false},
        {u"今天是第一章。", false},
        {u"Chapter 3 explains the method", false},
        {u"chapter and verse", false},
        {u"Part of the story", false},
        {u"Book Civil War", false},
        {u"Books are good", false},
        {u"", false},
    };
    // The line is passed whole, with its indentation: the second row begins with two full-width
    // spaces and must still be recognised.
    for (const auto& row : table)
        EXPECT_EQ(documents::IsChapterHeading(row.line), row.heading) << std::string(row.line.begin(), row.line.end());
}

}  // namespace
