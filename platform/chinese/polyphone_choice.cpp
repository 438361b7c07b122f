#include "platform/chinese/polyphone_choice.h"

#include <algorithm>

#include "platform/automation/utf.h"
#include "platform/chinese/pinyin.h"
#include "platform/text/characters.h"

namespace chinese {

namespace {

// How far around a character the words that cover it are looked for, in characters.
constexpr std::int32_t kCoverBefore = 4;
constexpr std::int32_t kLongestCover = 6;

// A character as the features see it: Han characters and marks as themselves, the rest by their kind.
std::string Token(const CutText& cut, std::int32_t i) {
    const char32_t c = cut.Character(i);
    const auto at = static_cast<std::size_t>(cut.Start(i));
    if ((c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９')) return "<D>";
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) return "<L>";
    if (text::IsBlank(c)) return "<S>";
    return automation::Utf16ToUtf8(cut.text.substr(at, c > 0xFFFF ? 2 : 1));
}

std::string WordText(const CutText& cut, std::size_t word) {
    std::string text;
    for (std::int32_t i = cut.wordStarts[word]; i < cut.wordStarts[word + 1]; ++i) text += Token(cut, i);
    return text;
}

// The syllable the dictionary gives character @p at in the word of @p reading that begins at character @p first.
table::SyllableCode SyllableIn(const CutText& cut, const table::SyllableCode* reading, std::int32_t first,
                               std::int32_t at) {
    return reading[cut.Start(at) - cut.Start(first)];
}

}  // namespace

std::vector<std::string> PolyphoneFeatures(const ReadingTable& table, const CutText& cut, std::size_t word,
                                           std::int32_t at) {
    // Contexts that reach past the text's ends are left out: the sentences the model learnt from seldom end near a
    // polyphone, so what they taught of an end is noise, while a piece of a text to speak often begins near one.
    std::vector<std::string> features = {"b"};
    const auto count = static_cast<std::int32_t>(cut.characters.size());
    const auto add = [&](const char* name, std::int32_t from, std::int32_t to) {
        if (at + from < 0 || at + to >= count) return;
        std::string feature = name;
        for (std::int32_t offset = from; offset <= to; ++offset)
            if (offset != 0) feature += Token(cut, at + offset);
        features.push_back(std::move(feature));
    };
    add("l1=", -1, -1);
    add("r1=", 1, 1);
    add("l2=", -2, -2);
    add("r2=", 2, 2);
    add("l3=", -3, -3);
    add("r3=", 3, 3);
    add("l21=", -2, -1);
    add("r12=", 1, 2);
    add("lr=", -1, 1);
    add("l321=", -3, -1);
    add("r123=", 1, 3);
    features.push_back("w=" + WordText(cut, word));
    features.push_back("wp=" + std::to_string(at - cut.wordStarts[word]) + "/" + std::to_string(cut.WordLength(word)));
    if (word > 0) features.push_back("lw=" + WordText(cut, word - 1));
    if (word + 1 < cut.WordCount()) features.push_back("rw=" + WordText(cut, word + 1));
    if (const table::SyllableCode* reading = cut.wordReadings[word]) {
        const table::SyllableCode syllable = SyllableIn(cut, reading, cut.wordStarts[word], at);
        features.push_back("d=" + (syllable ? CitationNumbered(table, syllable) : std::string("?")));
    } else {
        features.push_back("single");
    }
    // Every dictionary word that covers the character, whether or not the cut chose it.
    for (std::int32_t first = std::max(0, at - kCoverBefore); first <= at; ++first) {
        if (!text::IsHan(cut.Character(first))) continue;
        std::int32_t end = first;
        while (end < count && end - first < kLongestCover && text::IsHan(cut.Character(end))) ++end;
        const std::int32_t from = cut.Start(first);
        const std::u16string_view units =
            cut.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(cut.Start(end) - from));
        table.WordsAt(units, [&](const ReadingTable::Word& found) {
            const auto covered = static_cast<std::int32_t>(found.length);
            const std::int32_t offset = cut.Start(at) - cut.Start(first);
            if (offset >= covered) return;
            const table::SyllableCode syllable = found.reading[offset];
            if (!syllable) return;
            const std::string reading = CitationNumbered(table, syllable);
            std::int32_t length = 0;
            while (cut.Start(first + length) - cut.Start(first) < covered) ++length;
            features.push_back("cv=" + reading);
            features.push_back("cvl=" + reading + "/" + std::to_string(at - first) + "/" + std::to_string(length));
        });
    }
    return features;
}

table::SyllableCode ChooseReading(const ReadingTable& table, const table::Polyphone& polyphone, const CutText& cut,
                                  std::size_t word, std::int32_t at) {
    const auto classes = table.Classes(polyphone);
    std::vector<float> scores(classes.size(), 0.0f);
    const char32_t c = cut.Character(at);
    for (const std::string& feature : PolyphoneFeatures(table, cut, word, at)) {
        const auto weights =
            table.Weights(polyphone, table::FeatureKey(c, feature.data(), static_cast<std::uint32_t>(feature.size())));
        for (std::size_t k = 0; k < weights.size(); ++k) scores[k] += weights[k];
    }
    const auto best = std::max_element(scores.begin(), scores.end());
    return best == scores.end() ? 0 : classes[static_cast<std::size_t>(best - scores.begin())];
}

}  // namespace chinese
