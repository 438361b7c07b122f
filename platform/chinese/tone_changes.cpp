#include "platform/chinese/tone_changes.h"

#include <string_view>

#include "platform/chinese/mandarin_reading.h"

namespace chinese {

namespace {

constexpr char32_t kOne = U'一';
constexpr char32_t kNot = U'不';
constexpr char32_t kRhotic = U'儿';
constexpr char32_t kMeasure = U'个';

bool IsDigitName(char32_t c) {
    return std::u32string_view(U"〇零一二三四五六七八九两").find(c) != std::u32string_view::npos;
}
bool IsNumberUnit(char32_t c) { return std::u32string_view(U"十百千万亿").find(c) != std::u32string_view::npos; }
// What counts or points before a measure word: numbers, 几, 这, 那, 哪, 每, 半.
bool CountsOrPoints(char32_t c) {
    return IsDigitName(c) || IsNumberUnit(c) ||
           std::u32string_view(U"几这那哪每半多").find(c) != std::u32string_view::npos;
}
// Kin said twice keep their third tone before its neutral echo (姐姐 jiě jie), where verbs said twice do not (走走).
bool IsKinOfThirdTone(char32_t c) { return std::u32string_view(U"姐奶姥嫂婶姊").find(c) != std::u32string_view::npos; }

struct Context {
    const ReadingTable& table;
    const CutText& cut;
    std::vector<CharacterSound>& sounds;

    std::int32_t Count() const { return static_cast<std::int32_t>(cut.characters.size()); }
    char32_t At(std::int32_t i) const { return i >= 0 && i < Count() ? cut.Character(i) : U'\0'; }
    CharacterSound& Sound(std::int32_t i) { return sounds[static_cast<std::size_t>(i)]; }
    unsigned NextCitationTone(std::int32_t i) const {
        return i + 1 < Count() ? table::CitationToneOf(sounds[static_cast<std::size_t>(i + 1)].syllable) : 0;
    }
};

// Whether 一 at @p i is said yī: a digit or ordinal, or at the end of its word or phrase.
bool OneKeepsItsTone(const Context& context, std::int32_t i, bool endsWord) {
    const char32_t before = context.At(i - 1), after = context.At(i + 1);
    if (before == U'第' || IsDigitName(after) || after == U'月' || after == U'号') return true;
    if (IsDigitName(before) || before == U'十') return true;
    if (IsNumberUnit(before) && !IsNumberUnit(after)) return true;  // 一千一, but 一万一千
    if (after == U'又' || (after == U'点' && IsDigitName(context.At(i + 2)))) return true;  // 一又二分之一, 一点五
    return endsWord || context.NextCitationTone(i) == 0;
}

void ChangeOne(Context& context, std::int32_t i, bool endsWord) {
    CharacterSound& sound = context.Sound(i);
    if (table::CitationToneOf(sound.syllable) != 1 || sound.spokenTone != 1) return;
    const char32_t before = context.At(i - 1), after = context.At(i + 1);
    if (before == after && before != U'\0' && context.Sound(i - 1).syllable && !IsDigitName(before)) {
        sound.spokenTone = 5;  // 看一看
    } else if (!OneKeepsItsTone(context, i, endsWord)) {
        sound.spokenTone = context.NextCitationTone(i) == 4 ? 2 : 4;
    }
}

void ChangeNot(Context& context, std::int32_t i) {
    CharacterSound& sound = context.Sound(i);
    if (table::CitationToneOf(sound.syllable) == 4 && sound.spokenTone == 4 && context.NextCitationTone(i) == 4)
        sound.spokenTone = 2;
}

// 个 after a number or a pointing word is a neutral measure word: 两个 liǎng ge, 这个 zhè ge.
void ChangeMeasure(Context& context, std::int32_t i) {
    CharacterSound& sound = context.Sound(i);
    if (table::CitationToneOf(sound.syllable) == 4 && CountsOrPoints(context.At(i - 1))) sound.spokenTone = 5;
}

// Third tones before third tones within the word [from, to): all but the last of a run become second tones.
void ChangeThirdTones(Context& context, std::int32_t from, std::int32_t to) {
    for (std::int32_t i = from; i + 1 < to; ++i) {
        const CharacterSound& next = context.Sound(i + 1);
        const bool kin = context.At(i) == context.At(i + 1) && IsKinOfThirdTone(context.At(i));
        const bool nextIsThird =
            next.spokenTone == 3 || (next.spokenTone == 5 && table::CitationToneOf(next.syllable) == 3 && !kin);
        if (context.Sound(i).spokenTone == 3 && nextIsThird) context.Sound(i).spokenTone = 2;
    }
}

// 儿 said as an r: where its word's dictionary entry has it so, or standing alone after a word.
void FoldRhotic(Context& context, std::int32_t i, bool standsAlone) {
    CharacterSound& sound = context.Sound(i);
    const bool asR = context.table.Spelling(sound.syllable) == "r" || (standsAlone && i > 0);
    CharacterSound& before = context.Sound(i - 1);
    if (!asR || i == 0 || !before.syllable || before.rhotic) return;
    before.rhotic = true;
    sound.silent = true;
}

}  // namespace

void ChangeTones(const ReadingTable& table, const CutText& cut, std::vector<CharacterSound>& sounds) {
    Context context{table, cut, sounds};
    for (std::size_t word = 0; word < cut.WordCount(); ++word) {
        const std::int32_t from = cut.wordStarts[word], to = cut.wordStarts[word + 1];
        for (std::int32_t i = from; i < to; ++i) {
            if (!sounds[static_cast<std::size_t>(i)].syllable) continue;
            const char32_t c = context.At(i);
            if (c == kOne) ChangeOne(context, i, i + 1 == to && to - from > 1);
            if (c == kNot) ChangeNot(context, i);
            if (c == kRhotic) FoldRhotic(context, i, to - from == 1);
            if (c == kMeasure) ChangeMeasure(context, i);
        }
        ChangeThirdTones(context, from, to);
    }
}

}  // namespace chinese
