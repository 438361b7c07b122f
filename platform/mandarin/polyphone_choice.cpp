/*
 * Picks the reading of a character that has several by a linear model over its surroundings. The
 * surroundings are written out as short strings, each string and the character form a key into the
 * table's weights, and the weights are summed per reading. The strings are thus part of the
 * contract with the table: a changed prefix, separator or token leads to a different key.
 */
#include "platform/mandarin/polyphone_choice.h"

#include <algorithm>

#include "platform/automation/utf.h"
#include "platform/mandarin/pinyin.h"
#include "platform/text/characters.h"

namespace mandarin {

namespace {

// How far around a character the words that cover it are looked for, in characters.
constexpr std::int32_t kCoverBefore = 4;
// Limits the run of Han characters offered to the dictionary from each starting place.
constexpr std::int32_t kLongestCover = 6;

// A character as the features see it: Han characters and marks as themselves, the rest by their kind.
std::string Token(const CutText& cut, std::int32_t i) {
    // Places outside the text have a token of their own, so callers may ask for neighbours without
    // checking the edges.
    if (i < 0 || i >= static_cast<std::int32_t>(cut.characters.size())) return "<E>";
    const char32_t c = cut.Character(i);
    const auto at = static_cast<std::size_t>(cut.Start(i));
    if ((c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９')) return "<D>";
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return "<L>";
    if (text::IsBlank(c)) return "<S>";
    // Takes both units of a surrogate pair, since half a pair is no character to convert.
    return automation::Utf16ToUtf8(cut.text.substr(at, c > 0xFFFF ? 2 : 1));
}

std::string WordText(const CutText& cut, std::size_t word) {
    if (word >= cut.WordCount()) return "<E>";
    std::string text;
    // Goes through Token, so a word of digits such as 2024 becomes four <D> and all four-digit
    // numbers look alike.
    for (std::int32_t i = cut.wordStarts[word]; i < cut.wordStarts[word + 1]; ++i) text += Token(cut, i);
    return text;
}

// The syllable the dictionary gives character @p at in the word of @p reading that begins at character @p first.
table::SyllableCode SyllableIn(const CutText& cut, const table::SyllableCode* reading, std::int32_t first,
                               std::int32_t at) {
    return reading[cut.Start(at) - cut.Start(first)];
}

}  // namespace

std::vector<std::string> PolyphoneFeatures(const MandarinTable& table, const CutText& cut, std::size_t word,
                                           std::int32_t at) {
    const auto t = [&cut, at](std::int32_t offset) { return Token(cut, at + offset); };
    // Letters l and r give the side and digits the distance in characters, so l21 joins the two
    // tokens before in text order.
    std::vector<std::string> features = {
        "b",
        "l1=" + t(-1),
        "r1=" + t(1),
        "l2=" + t(-2),
        "r2=" + t(2),
        "l3=" + t(-3),
        "r3=" + t(3),
        "l21=" + t(-2) + t(-1),
        "r12=" + t(1) + t(2),
        "lr=" + t(-1) + t(1),
        "l321=" + t(-3) + t(-2) + t(-1),
        "r123=" + t(1) + t(2) + t(3),
        "w=" + WordText(cut, word),
        "wp=" + std::to_string(at - cut.wordStarts[word]) + "/" + std::to_string(cut.WordLength(word)),
        "lw=" + (word > 0 ? WordText(cut, word - 1) : std::string("<E>")),
        "rw=" + WordText(cut, word + 1),
    };
    // Three cases are kept apart: a word with a syllable here, a word whose syllable here is
    // unknown ("?"), and a word without a dictionary reading ("single").
    if (const table::SyllableCode* reading = cut.wordReadings[word]) {
        const table::SyllableCode syllable = SyllableIn(cut, reading, cut.wordStarts[word], at);
        features.push_back("d=" + (syllable ? CitationNumbered(table, syllable) : std::string("?")));
    } else {
        features.push_back("single");
    }
    // Every dictionary word that covers the character, whether or not the cut chose it.
    const auto count = static_cast<std::int32_t>(cut.characters.size());
    for (std::int32_t first = std::max(0, at - kCoverBefore); first <= at; ++first) {
        // If something other than Han stands between first and the character, the run ends before
        // the character, and the offset test below drops whatever is found.
        if (!text::IsHan(cut.Character(first))) continue;
        std::int32_t end = first;
        while (end < count && end - first < kLongestCover && text::IsHan(cut.Character(end))) ++end;
        const std::int32_t from = cut.Start(first);
        const std::u16string_view units =
            cut.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(cut.Start(end) - from));
        table.WordsAt(units, [&](const MandarinTable::Word& found) {
            const auto covered = static_cast<std::int32_t>(found.length);
            // Both offset and found.length are in UTF-16 units, as the reading is indexed. A word
            // with length 2 and offset 2 ends just before the character and is passed over.
            const std::int32_t offset = cut.Start(at) - cut.Start(first);
            if (offset >= covered) return;
            const table::SyllableCode syllable = found.reading[offset];
            if (!syllable) return;
            const std::string reading = CitationNumbered(table, syllable);
            // Turns the word's length from units into characters for the feature. For 行 in 银行,
            // read hang2, the result is "cvl=hang2/1/2": one character in, two long.
            std::int32_t length = 0;
            while (cut.Start(first + length) - cut.Start(first) < covered) ++length;
            features.push_back("cv=" + reading);
            features.push_back("cvl=" + reading + "/" + std::to_string(at - first) + "/" + std::to_string(length));
        });
    }
    return features;
}

table::SyllableCode ChooseReading(const MandarinTable& table, const table::Polyphone& polyphone, const CutText& cut,
                                  std::size_t word, std::int32_t at) {
    const auto classes = table.Classes(polyphone);
    std::vector<float> scores(classes.size(), 0.0f);
    const char32_t c = cut.Character(at);
    // Repeated features are not removed, so two covering words that give the same reading add the
    // weight of its "cv=" feature twice.
    for (const std::string& feature : PolyphoneFeatures(table, cut, word, at)) {
        const auto weights =
            table.Weights(polyphone, table::FeatureKey(c, feature.data(), static_cast<std::uint32_t>(feature.size())));
        // Weight k belongs to class k, so the scores and the classes must keep the same order.
        for (std::size_t k = 0; k < weights.size(); ++k) scores[k] += weights[k];
    }
    // On a tie the earliest class wins: scores 0.2, 0.9, 0.9 choose index 1. If no feature adds
    // weight, that is the first class. Without classes the result is 0, which SoundOf takes as no
    // choice.
    const auto best = std::max_element(scores.begin(), scores.end());
    return best == scores.end() ? 0 : classes[static_cast<std::size_t>(best - scores.begin())];
}

}  // namespace mandarin
