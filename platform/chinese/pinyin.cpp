#include "platform/chinese/pinyin.h"

#include <string_view>

namespace chinese {

std::string CitationNumbered(const ReadingTable& table, table::SyllableCode syllable) {
    return std::string(table.Spelling(syllable)) + std::to_string(table::CitationToneOf(syllable));
}

std::string Numbered(const ReadingTable& table, Sound sound) {
    return std::string(table.Spelling(sound.syllable)) + std::to_string(sound.tone) + (sound.rhotic ? "r" : "");
}

namespace {

// The vowels that carry tone marks, each with its four marked forms (v is ü).
struct MarkedVowel {
    char letter;
    const char* forms[5];  // unmarked, then tones 1 to 4
};
constexpr MarkedVowel kVowels[] = {
    {'a', {"a", "ā", "á", "ǎ", "à"}}, {'e', {"e", "ē", "é", "ě", "è"}}, {'i', {"i", "ī", "í", "ǐ", "ì"}},
    {'o', {"o", "ō", "ó", "ǒ", "ò"}}, {'u', {"u", "ū", "ú", "ǔ", "ù"}}, {'v', {"ü", "ǖ", "ǘ", "ǚ", "ǜ"}},
    {'m', {"m", "m̄", "ḿ", "m̌", "m̀"}}, {'n', {"n", "n̄", "ń", "ň", "ǹ"}},
};

const MarkedVowel* VowelOf(char letter) {
    for (const MarkedVowel& vowel : kVowels)
        if (vowel.letter == letter) return &vowel;
    return nullptr;
}

// Where the tone mark goes: on a or e, on the o of ou, else on the last vowel; on m or n where there is none (ń).
std::size_t MarkPlace(std::string_view letters) {
    if (const std::size_t a = letters.find_first_of("ae"); a != std::string_view::npos) return a;
    if (const std::size_t ou = letters.find("ou"); ou != std::string_view::npos) return ou;
    if (const std::size_t last = letters.find_last_of("iouv"); last != std::string_view::npos) return last;
    return letters.find_first_of("mn");
}

}  // namespace

std::string Marked(const ReadingTable& table, Sound sound) {
    const std::string_view letters = table.Spelling(sound.syllable);
    const std::size_t place = MarkPlace(letters);
    std::string marked;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const MarkedVowel* vowel = VowelOf(letters[i]);
        const unsigned form = i == place && sound.tone >= 1 && sound.tone <= 4 ? sound.tone : 0;
        if (vowel && (letters[i] == 'v' || form))
            marked += vowel->forms[form];
        else
            marked += letters[i];
    }
    return sound.rhotic ? marked + "r" : marked;
}

}  // namespace chinese
