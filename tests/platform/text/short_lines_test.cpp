// Line breaks after short lines without a mark end a clause; those of wrapped prose do not.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/short_lines.h"

namespace {

TEST(ShortLinesTest, AShortLineWithoutAMarkEndsItsClause) {
    // The rows that expect false each have their own reason, such as width, a mark, a hyphen or an
    // empty neighbouring line, so a failure's label points to the rule that broke.
    const struct {
        const char* what;
        std::u16string text;
        bool ends;
    } table[] = {
        {"a chapter's title", u"第一章 开始\n今天天气很好。", true},
        {"an English title, CRLF", u"The Title\r\nIt begins here.", true},
        {"a lone CR", u"The Title\rIt begins here.", true},
        {"a line of verse", u"Shall I compare thee\nTo a summer's day", true},
        {"wrapped prose runs wide",
         u"The ship left the harbour at dawn, and nobody on the quay knew where\nit was going.", false},
        {"wrapped Chinese runs wide", u"我们去公园散步，看见了很多花，有红的有白的还有黄的，真是非常\n好看。", false},
        {"a mark ends the line already", u"他说：\n“走吧。”", false},
        {"a word hyphenated at the line's end", u"an exam-\nple", false},
        {"a blank line follows: the paragraph ends anyway", u"Title\n\nText", false},
        {"the text's last line", u"Title\n", false},
        {"a blank line before", u"\nText", false},
    };
    for (const auto& row : table) {
        // The break is a line's LF, else its CR.
        const std::size_t lf = row.text.find(u'\n');
        // Only the first break of each text is tried. In "The Title\r\n" that is the LF at 10, not
        // the CR at 9; with a lone CR it is the CR at 9.
        const std::size_t at = lf != std::u16string::npos ? lf : row.text.find(u'\r');
        EXPECT_EQ(text::LineBreakEndsClause(row.text, at), row.ends) << row.what;
    }
    // In this text the CR is at 5 and the LF at 6, so 5 is refused although a line does end there.
    EXPECT_FALSE(text::LineBreakEndsClause(u"Title\r\nText", 5)) << "a CR before its LF is not the break";
    EXPECT_FALSE(text::LineBreakEndsClause(u"Title Text", 5)) << "no line break at all";
}

}  // namespace
