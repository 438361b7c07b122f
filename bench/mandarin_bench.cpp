// How often the Mandarin front end reads a polyphonic character right (its
// syllable and citation tone), on sentences of our own that no training saw
// (bench/mandarin_polyphones.txt), beside the same sentences read by
// espeak-ng alone: its Pinyin voice's reading of the same character, told
// from its phonemes (espeak-ng -x), a third tone counted right also where
// espeak-ng changed it to a second before another third.
// Run: build/bench/mandarin_bench [sentences] [--wrong]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/automation/utf.h"
#include "platform/chinese/mandarin_reading.h"
#include "platform/chinese/pinyin.h"
#include "platform/process/helper_folder.h"
#include "tests/support/program_run.h"

namespace {

struct Target {
    std::size_t character;  // in code points of the sentence
    std::string reading;    // "hang2"
};

struct Sentence {
    std::u16string text;
    std::vector<Target> targets;
};

// "他在[银=yin2][行=hang2]工作" as its text and the readings of its marked characters.
std::vector<Sentence> ReadSentences(const char* path) {
    std::vector<Sentence> sentences;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        Sentence sentence;
        const std::u32string marked = [&line] {
            std::u32string characters;
            const std::u16string units = automation::Utf8ToUtf16(line);
            for (std::size_t i = 0; i < units.size(); ++i) {
                const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size();
                characters += pair ? 0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00) : units[i];
                i += pair;
            }
            return characters;
        }();
        std::u32string plain;
        for (std::size_t i = 0; i < marked.size(); ++i) {
            const std::size_t close = marked.find(U']', i);
            if (marked[i] == U'[' && i + 2 < marked.size() && marked[i + 2] == U'=' && close != std::u32string::npos) {
                std::string reading;
                for (std::size_t j = i + 3; j < close; ++j) reading += static_cast<char>(marked[j]);
                sentence.targets.push_back({plain.size(), reading});
                plain += marked[i + 1];
                i = close;
            } else {
                plain += marked[i];
            }
        }
        for (const char32_t c : plain) {
            if (c > 0xFFFF) {
                sentence.text += static_cast<char16_t>(0xD7C0 + (c >> 10));
                sentence.text += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
            } else {
                sentence.text += static_cast<char16_t>(c);
            }
        }
        sentences.push_back(std::move(sentence));
    }
    return sentences;
}

// A syllable as espeak-ng's phonemes give it: its sounds without stress marks, and its tone's kind.
struct Heard {
    std::string sounds;
    int tone = 0;  // 1 to 4, 5 neutral; 23 for 35, a second tone or a third changed before another third
    bool operator==(const Heard&) const = default;
};

int ToneOf(const std::string& digits) {
    if (digits == "55") return 1;
    if (digits == "35") return 23;
    if (digits == "214" || digits == "21") return 3;
    if (digits == "51" || digits == "53") return 4;
    return 5;
}

bool IsVowel(char c) { return std::strchr("aAeEiIoOuUy@&", c) != nullptr; }

// The syllables of espeak-ng's phonemes for a Mandarin text, in order: each ends with its tone's digits and the n
// or N after them that begins no syllable of its own.
std::vector<Heard> Syllables(const std::string& phonemes) {
    std::string sounds;
    for (const char c : phonemes)
        if (!std::strchr("',_|: \n", c)) sounds += c;
    std::vector<Heard> heard;
    Heard current;
    for (std::size_t i = 0; i < sounds.size();) {
        if (!std::isdigit(static_cast<unsigned char>(sounds[i]))) {
            current.sounds += sounds[i++];
            continue;
        }
        std::string digits;
        while (i < sounds.size() && std::isdigit(static_cast<unsigned char>(sounds[i]))) digits += sounds[i++];
        if (i < sounds.size() &&
            (sounds[i] == 'N' || (sounds[i] == 'n' && (i + 1 == sounds.size() || !IsVowel(sounds[i + 1])))))
            current.sounds += sounds[i++];
        current.tone = ToneOf(digits);
        heard.push_back(current);
        current = {};
    }
    return heard;
}

std::string EspeakPhonemes(const std::string& text) {
    return RunProgram({"espeak-ng", "-q", "-x", "-v", "cmn-latn-pinyin", text}).out;
}

// Whether espeak-ng's syllable @p heard is the reading @p expected, as espeak-ng says that reading on its own.
bool Same(const Heard& heard, const std::string& expected, std::map<std::string, Heard>& alone) {
    if (!alone.count(expected)) {
        const std::vector<Heard> syllables = Syllables(EspeakPhonemes(expected));
        alone[expected] = syllables.size() == 1 ? syllables[0] : Heard{};
    }
    const Heard& wanted = alone[expected];
    if (heard.sounds != wanted.sounds) return false;
    const int tone = wanted.tone == 23 ? 2 : wanted.tone;
    return heard.tone == tone || (heard.tone == 23 && (tone == 2 || tone == 3));
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 && argv[1][0] != '-' ? argv[1] : TESSAVO_POLYPHONE_SENTENCES;
    const bool showWrong = argc > 1 && std::strcmp(argv[argc - 1], "--wrong") == 0;
    const chinese::ReadingTable table(process::HelperFolder() / "mandarin.table");
    if (!table.Usable()) {
        std::fprintf(stderr, "mandarin_bench: %s\n", table.Problem().c_str());
        return 2;
    }
    std::map<std::string, Heard> alone;
    int targets = 0, ours = 0, espeak = 0, espeakCounted = 0;
    for (const Sentence& sentence : ReadSentences(path)) {
        const chinese::SyllableReading reading = chinese::ReadMandarin(table, sentence.text);
        // espeak-ng says one syllable for each Han character; the sentences hold nothing else it would say.
        const std::vector<Heard> heard = Syllables(EspeakPhonemes(automation::Utf16ToUtf8(sentence.text)));
        std::vector<std::size_t> hanBefore(reading.cut.characters.size() + 1, 0);
        for (std::size_t i = 0; i < reading.cut.characters.size(); ++i)
            hanBefore[i + 1] = hanBefore[i] + (reading.sounds[i].syllable != 0);
        for (const Target& target : sentence.targets) {
            ++targets;
            const std::string got = chinese::CitationNumbered(table, reading.sounds[target.character].syllable);
            ours += got == target.reading;
            if (showWrong && got != target.reading)
                std::printf("ours  %s: %s for %s\n", automation::Utf16ToUtf8(sentence.text).c_str(), got.c_str(),
                            target.reading.c_str());
            const std::size_t syllable = hanBefore[target.character];
            if (heard.size() != hanBefore.back() || syllable >= heard.size()) continue;
            ++espeakCounted;
            const bool right = Same(heard[syllable], target.reading, alone);
            espeak += right;
        }
    }
    std::printf("%d polyphonic characters in sentences of our own (%s)\n", targets, path);
    std::printf("the front end: %d right, %.1f %%\n", ours, 100.0 * ours / targets);
    std::printf("espeak-ng alone: %d right of the %d it says a syllable for each character of, %.1f %%\n", espeak,
                espeakCounted, 100.0 * espeak / std::max(espeakCounted, 1));
    return 0;
}
