#include <gtest/gtest.h>

#include "platform/language/rewritten_text.h"

using namespace language;

namespace {

// "ab12cd" with 12 spoken as "XII", the way a number is read out.
RewrittenText Numbers() {
    RewrittenText text;
    text.Keep(u"ab");
    text.Replace(2, u"XII");
    text.Keep(u"cd");
    return text;
}

// An original position is found in the spoken text before, inside (at the expression's end) and after an expression.
TEST(RewrittenTextTest, AnOriginalPlaceIsFoundInTheSpokenText) {
    const RewrittenText text = Numbers();
    ASSERT_EQ(text.Spoken(), u"abXIIcd");
    const std::pair<std::int32_t, std::int32_t> table[] = {{0, 0}, {2, 2}, {3, 5}, {4, 5}, {5, 6}, {6, 7}};
    for (const auto& [original, spoken] : table) EXPECT_EQ(text.SpokenAt(original), spoken) << original;
}

// A text rewritten twice tells each word of its last spoken text where it
// stands in the first original: what either rewrote is one expression
// spanning all that it came from, insertions are expressions of their own
// that stand for nothing, and what neither touched keeps its place.
TEST(RewrittenTextTest, TwoRewritingsComposeIntoOne) {
    const RewrittenText first = Numbers();  // ab12cd -> abXIIcd
    RewrittenText second;                   // abXIIcd -> a b-[ex-eye-eye]cd!
    second.Keep(u"a");
    second.Replace(0, u" ");
    second.Keep(u"b");
    second.Replace(2, u"-[ex-eye");  // XI, part of what first rewrote
    second.Replace(2, u"-eye]c");    // Ic, into what it kept
    second.Keep(u"d");
    second.Replace(0, u"!");
    const RewrittenText composed = RewrittenText::Compose(first, second);
    ASSERT_EQ(composed.Spoken(), second.Spoken());
    ASSERT_EQ(composed.OriginalLength(), first.OriginalLength());
    struct Row {
        Stretch spoken;
        bool told;
        Stretch original;
    } table[] = {
        {{0, 1}, true, {0, 1}},    // a
        {{2, 3}, true, {1, 2}},    // b, after an insertion
        {{3, 11}, true, {2, 5}},   // -[ex-eye: 12 and the c the next replacement took in
        {{11, 17}, false, {}},     // -eye]c, inside that expression
        {{3, 17}, true, {2, 5}},   // all of it
        {{17, 18}, true, {5, 6}},  // d
    };
    Stretch original;
    for (const Row& row : table) {
        EXPECT_EQ(composed.OriginalWord(row.spoken, original), row.told) << row.spoken.from;
        if (row.told) EXPECT_EQ(original, row.original) << row.spoken.from;
    }
    // An insertion where first's expression begins stands for nothing: the text before it and the expression keep
    // their lengths ("s¥5" read as "s 五元" by a voice that must keep the letter apart).
    RewrittenText money;
    money.Keep(u"s");
    money.Replace(2, u"五元");
    RewrittenText apart;
    apart.Keep(u"s");
    apart.Replace(0, u" ");
    apart.Replace(2, u"wu3yuan2");
    const RewrittenText both = RewrittenText::Compose(money, apart);
    EXPECT_EQ(both.OriginalLength(), 3);
    ASSERT_TRUE(both.OriginalWord({2, 10}, original));
    EXPECT_EQ(original, (Stretch{1, 3}));

    // Nothing rewritten the second time: the first rewriting stands as it was.
    RewrittenText kept;
    kept.Keep(first.Spoken());
    const RewrittenText same = RewrittenText::Compose(first, kept);
    ASSERT_TRUE(same.OriginalWord({2, 5}, original));
    EXPECT_EQ(original, (Stretch{2, 4}));
}

}  // namespace
