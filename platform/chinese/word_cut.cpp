#include "platform/chinese/word_cut.h"

#include <limits>

#include "platform/text/characters.h"

namespace chinese {

namespace {

// What a word of the user's own adds to a cut, far beyond what all the words of any text take away.
constexpr double kUserWordWeight = 1e9;

// The characters of @p text with where each begins.
void ReadCharacters(std::u16string_view text, CutText& cut) {
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = text::CharacterAt(text, at);
        cut.characters.push_back(c);
        cut.starts.push_back(static_cast<std::int32_t>(at));
        at += c > 0xFFFF ? 2 : 1;
    }
    cut.starts.push_back(static_cast<std::int32_t>(text.size()));
}

// Cuts the Han characters [from, to) of @p cut into words: the best cut of what follows each character is known
// before that character's own, so one pass from the end finds the best cut of the whole run.
void CutRun(const ReadingTable& table, std::u16string_view text, std::int32_t from, std::int32_t to,
            std::span<const UserWord> userWords, CutText& cut) {
    struct Step {
        double logShare = -std::numeric_limits<double>::infinity();
        std::int32_t next = 0;
        const table::SyllableCode* reading = nullptr;
        bool user = false;
    };
    std::vector<Step> best(static_cast<std::size_t>(to - from + 1));
    best.back().logShare = 0;
    for (std::int32_t i = to - 1; i >= from; --i) {
        Step& step = best[static_cast<std::size_t>(i - from)];
        step = {table.CharacterLogShare(cut.Character(i)) + best[static_cast<std::size_t>(i + 1 - from)].logShare,
                i + 1, nullptr};
        const std::int32_t runEnd = cut.Start(to);
        const std::int32_t start = cut.Start(i);
        table.WordsAt(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(runEnd - start)),
                      [&](const ReadingTable::Word& word) {
                          std::int32_t end = i;
                          while (cut.Start(end) < start + static_cast<std::int32_t>(word.length)) ++end;
                          const double logShare = word.logShare + best[static_cast<std::size_t>(end - from)].logShare;
                          if (logShare > step.logShare) step = {logShare, end, word.reading};
                      });
        // The user's words are certain: every cut that has one outweighs every cut that has not.
        const std::u16string_view rest = text.substr(static_cast<std::size_t>(start));
        for (const UserWord& word : userWords) {
            if (!rest.starts_with(word.word) || cut.Start(to) - start < static_cast<std::int32_t>(word.word.size()))
                continue;
            std::int32_t end = i;
            while (cut.Start(end) < start + static_cast<std::int32_t>(word.word.size())) ++end;
            const double logShare = kUserWordWeight + best[static_cast<std::size_t>(end - from)].logShare;
            if (logShare > step.logShare) step = {logShare, end, word.reading.data(), true};
        }
    }
    for (std::int32_t i = from; i < to; i = best[static_cast<std::size_t>(i - from)].next) {
        cut.wordStarts.push_back(i);
        cut.wordReadings.push_back(best[static_cast<std::size_t>(i - from)].reading);
        cut.userWords.push_back(best[static_cast<std::size_t>(i - from)].user);
    }
}

}  // namespace

CutText CutIntoWords(const ReadingTable& table, std::u16string_view text, std::span<const UserWord> userWords) {
    CutText cut;
    cut.text = text;
    ReadCharacters(text, cut);
    const auto count = static_cast<std::int32_t>(cut.characters.size());
    for (std::int32_t i = 0; i < count;) {
        if (!text::IsHan(cut.Character(i))) {
            cut.wordStarts.push_back(i);
            cut.wordReadings.push_back(nullptr);
            cut.userWords.push_back(false);
            ++i;
            continue;
        }
        std::int32_t end = i + 1;
        while (end < count && text::IsHan(cut.Character(end))) ++end;
        CutRun(table, text, i, end, userWords, cut);
        i = end;
    }
    cut.wordStarts.push_back(count);
    return cut;
}

}  // namespace chinese
