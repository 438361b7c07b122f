/*
 * Checks how single characters are classified for cutting text, mostly by tables whose rows are
 * run through the same predicates. Cut strengths rank the places to cut: 3 for sentence ends and
 * line breaks, 2 for clause ends, 1 for blanks within a line and 0 for letters of spaced scripts.
 * Further tests tell Han characters from other letters, read surrogate pairs from either side, and
 * decide when a line break between two characters counts as no space. The tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/text/characters.h"

using namespace text;

namespace {

// What the places that cut text must agree on, script by script.
TEST(CharactersTest, EachScriptsMarksAndLettersAreClassifiedAlike) {
    // The strings are UTF-32, so each element is a whole character, even U+20000. An empty string
    // leaves that class unchecked for the script; it does not say the script has no such
    // characters.
    struct Script {
        const char* name;
        std::u32string sentenceEnds, clauseEnds, unspacedLetters, spacedLetters;
    } table[] = {
        {"Latin", U".!?…", U",;:", U"", U"aZé"},
        {"Chinese", U"。！？．", U"，、；：", U"字中\U00020000", U""},
        {"Japanese", U"。", U"、", U"あアカ", U""},
        {"Thai", U"", U"", U"กข", U""},
        {"Lao", U"", U"", U"ກ", U""},
        {"Khmer", U"", U"។", U"ក", U""},
        {"Myanmar", U"၊။", U"", U"က", U""},
        {"Korean", U"", U"", U"", U"가한"},
        {"Devanagari", U"।॥", U"", U"", U"क"},
        {"Arabic and Urdu", U"؟۔", U"،؛", U"", U"ع"},
        {"Ethiopic", U"።", U"፣", U"", U"ሀ"},
        {"Armenian", U"։", U"", U"", U"ա"},
        {"Greek", U"", U";", U"", U"α"},
    };
    for (const Script& script : table) {
        // Sentence and clause ends exclude each other: each mark must pass its own predicate and
        // fail the other.
        for (char32_t c : script.sentenceEnds) {
            EXPECT_TRUE(IsSentenceEnd(c)) << script.name << " U+" << std::hex << static_cast<int>(c);
            EXPECT_FALSE(IsClauseEnd(c)) << script.name << " U+" << std::hex << static_cast<int>(c);
            EXPECT_EQ(CutStrength(c), 3) << script.name;
        }
        for (char32_t c : script.clauseEnds) {
            EXPECT_TRUE(IsClauseEnd(c)) << script.name << " U+" << std::hex << static_cast<int>(c);
            EXPECT_FALSE(IsSentenceEnd(c)) << script.name << " U+" << std::hex << static_cast<int>(c);
            EXPECT_EQ(CutStrength(c), 2) << script.name;
        }
        // Only the predicate is checked here; the cut strength of unspaced letters is left open.
        for (char32_t c : script.unspacedLetters) EXPECT_TRUE(IsUnspaced(c)) << script.name;
        for (char32_t c : script.spacedLetters) {
            EXPECT_FALSE(IsUnspaced(c)) << script.name;
            EXPECT_EQ(CutStrength(c), 0) << script.name;
        }
    }
    for (char32_t c : {U' ', U'\t', U'\u00A0', U'\u3000'}) {
        EXPECT_TRUE(IsBlank(c));
        EXPECT_EQ(CutStrength(c), 1);
    }
    // Line breaks are blanks too, yet their strength is 3 and not a blank's 1, so the line break
    // has to take precedence.
    for (char32_t c : {U'\n', U'\r', U'\u2029'}) {
        EXPECT_TRUE(IsBlank(c) && IsLineBreak(c));
        EXPECT_EQ(CutStrength(c), 3) << "a line ends like a sentence";
    }
    EXPECT_FALSE(IsUnspaced(U'。')) << "punctuation is no letter";
    EXPECT_FALSE(IsBlank(U'x') || IsBlank(U'\0'));
}

// Han characters are what Mandarin reads as syllables: letters of the Han script and 〇, never their marks or kana;
// every script's letters and digits stand apart from marks and blanks.
TEST(CharactersTest, HanCharactersAreTheLettersOfTheHanScript) {
    for (char32_t c : std::u32string_view(U"字〇\U00020000龟々"))
        EXPECT_TRUE(IsHan(c)) << std::hex << static_cast<int>(c);
    for (char32_t c : std::u32string_view(U"。アか가a3・")) EXPECT_FALSE(IsHan(c)) << std::hex << static_cast<int>(c);
    for (char32_t c : std::u32string_view(U"字a3٣アé"))
        EXPECT_TRUE(IsLetterOrDigit(c)) << std::hex << static_cast<int>(c);
    for (char32_t c : std::u32string_view(U"。 -・%"))
        EXPECT_FALSE(IsLetterOrDigit(c)) << std::hex << static_cast<int>(c);
}

TEST(CharactersTest, CharactersBeyondTheFirstPlaneAreReadWhole) {
    // In UTF-16 this is four units: a, the high surrogate at 1, the low one at 2, and b at 3.
    // Reading at 1 and reading before 3 must both join units 1 and 2, and 4, the text's length, is
    // a valid place to read before.
    const std::u16string text = u"a\U00020000b";
    EXPECT_EQ(CharacterAt(text, 1), U'\U00020000');
    EXPECT_EQ(CharacterBefore(text, 3), U'\U00020000');
    EXPECT_EQ(CharacterBefore(text, 4), U'b');
    EXPECT_EQ(CharacterAt(u"\xD800x", 0), U'\xD800') << "a lone surrogate stands for itself";
    EXPECT_TRUE(IsLowSurrogate(text[2]) && IsHighSurrogate(text[1]));
}

// A line break in wrapped text is no space between two Chinese or Japanese characters (punctuation too), and
// a space wherever Latin, Hangul or other text meets it.
TEST(CharactersTest, ALineBreakJoinsChineseAndJapaneseOnly) {
    // Both neighbours must be Chinese or Japanese: the mixed pairs are tried with the Latin letter
    // on either side, and neither joins.
    const struct {
        char32_t before, after;
        bool joins;
    } table[] = {
        {U'们', U'去', true}, {U'，', U'看', true}, {U'。', U'你', true},  {U'か', U'な', true}, {U'ｱ', U'ｲ', true},
        {U'e', U'打', false}, {U'打', U'i', false}, {U'가', U'나', false}, {U'a', U'b', false},  {U'5', U'日', false},
    };
    for (const auto& row : table)
        EXPECT_EQ(JoinsAcrossLineBreak(row.before, row.after), row.joins)
            << static_cast<std::uint32_t>(row.before) << " " << static_cast<std::uint32_t>(row.after);
}

}  // namespace
