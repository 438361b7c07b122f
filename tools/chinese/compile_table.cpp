// Compiles a Chinese front end's dictionary, and for Mandarin its polyphone model, as data/mandarin/ and
// data/cantonese/ write them, into the table the front end maps into memory (platform/chinese/table_format.h):
//
//   compile_table WORDS CHARACTERS [POLYPHONES] OUT
//
// A malformed line stops the build with its file and line number.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/utf.h"
#include "platform/chinese/table_format.h"

namespace {

namespace table = chinese::table;

// A fault in the input or the files. The parsing loops catch it and throw it again with the file
// and line in front; main prints the message and ends with 1.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lines of tab-separated fields, each with its line number.
using Lines = std::vector<std::pair<int, std::vector<std::string>>>;

// The lines of @p path that are neither blank nor a comment.
Lines ReadLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Fault("cannot read " + path);
    Lines lines;
    std::string line;
    // Skipped lines are counted too, so the number is the one an editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        // An empty field between two tabs is kept, but a tab at the end of the line adds no field.
        // The callers' checks for three fields rely on this count.
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        lines.emplace_back(number, std::move(fields));
    }
    return lines;
}

// Splits at blanks of any kind; several in a row count as one, so no part is ever empty.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; stream >> part;) parts.push_back(part);
    return parts;
}

// Syllables by their spellings, which get their places in the order they are first met.
class Syllables {
public:
    // Place 0 is taken by the empty spelling, so the first real one gets place 1 and code 0 stays
    // free for "no known reading".
    Syllables() { spellings_.push_back(""); }

    // "hang2", "you35" (citation tone 3, spoken neutral), "hoeng6" (Jyutping's six tones), "?" (no known reading).
    table::SyllableCode Code(const std::string& text) {
        if (text == "?") return 0;
        std::size_t letters = 0;
        while (letters < text.size() && text[letters] >= 'a' && text[letters] <= 'z') ++letters;
        const std::string tones = text.substr(letters);
        const auto tone = [](char c) { return c >= '1' && c <= '6' ? static_cast<unsigned>(c - '0') : 0u; };
        // The tone helper gives 0 for anything but 1 to 6, which is refused here. Letters must be
        // fewer than the bytes of a Spelling, which leaves room for a closing zero.
        if (letters == 0 || letters >= sizeof(table::Spelling) || tones.empty() || tones.size() > 2 ||
            !tone(tones[0]) || !tone(tones.back()))
            throw Fault("not a syllable: " + text);
        // The place offered is the current size of spellings_, which is the index the spelling
        // gets if it is new; map and list therefore stay in step. "hang2" and "hang4" share one
        // place and differ only in tone.
        const auto [place, added] = places_.try_emplace(text.substr(0, letters), spellings_.size());
        if (added) spellings_.push_back(place->first);
        // With one digit, first and last are the same: "hang2" has tones 2 and 2, "you35" has 3
        // and 5.
        return table::MakeSyllable(place->second, tone(tones[0]), tone(tones.back()));
    }

    std::vector<table::Spelling> Spellings() const {
        std::vector<table::Spelling> out(spellings_.size());
        // The records start out zeroed and at most seven letters are copied, so a zero always
        // follows the letters.
        for (std::size_t i = 0; i < out.size(); ++i) std::strncpy(out[i].letters, spellings_[i].c_str(), 7);
        return out;
    }

private:
    std::vector<std::string> spellings_;
    std::map<std::string, unsigned> places_;
};

struct WordLine {
    std::u16string key;
    double count;
    std::vector<table::SyllableCode> reading;  // one per code unit
};

struct CharacterLine {
    char32_t codePoint;
    double count;
    std::vector<std::pair<table::SyllableCode, double>> readings;
};

// The model of one character: its possible readings, and for each feature one weight per reading,
// in the order of classes. The map keeps the features sorted by key, and they are written in that
// order.
struct PolyphoneLines {
    std::vector<table::SyllableCode> classes;
    std::map<std::uint64_t, std::vector<float>> weights;
};

// The syllables of @p reading for the characters of @p key, placed at the first code unit of each.
std::vector<table::SyllableCode> UnitReading(const std::u16string& key, const std::string& reading,
                                             Syllables& syllables) {
    const std::vector<std::string> parts = Split(reading);
    std::vector<table::SyllableCode> units;
    std::size_t part = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // The second half of a surrogate pair gets a 0 and uses up no syllable. A key of one such
        // pair and one ordinary character, three units, with two syllables gives code, 0, code, so
        // reading and key stay equally long.
        if (i > 0 && key[i] >= 0xDC00 && key[i] <= 0xDFFF) {
            units.push_back(0);
            continue;
        }
        if (part >= parts.size()) throw Fault("fewer syllables than characters");
        units.push_back(syllables.Code(parts[part++]));
    }
    if (part != parts.size()) throw Fault("more syllables than characters");
    return units;
}

// Joins a surrogate pair into its code point: D840 DC00 gives 0x10000 + (0x40 << 10) + 0 =
// 0x20000. An empty field or a longer text is a fault.
char32_t OnlyCharacter(const std::u16string& text) {
    if (text.size() == 1) return text[0];
    if (text.size() == 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF)
        return 0x10000 + ((static_cast<char32_t>(text[0]) - 0xD800) << 10) + (text[1] - 0xDC00);
    throw Fault("not one character");
}

// Applies parse to the fields of each line and collects the results in file order. Whatever parse
// throws, a number std::stod cannot read included, comes out as a Fault with path and line number.
template <typename Line, typename Parse>
std::vector<Line> ParseFile(const std::string& path, Parse parse) {
    std::vector<Line> parsed;
    for (const auto& [number, fields] : ReadLines(path)) {
        try {
            parsed.push_back(parse(fields));
        } catch (const std::exception& fault) {
            throw Fault(path + ":" + std::to_string(number) + ": " + fault.what());
        }
    }
    return parsed;
}

// Builds the whole table in memory. Room for the header is reserved at the start, so the offsets
// Add returns count from the beginning of the file; Save fills in the header once all sections are
// known.
class Writer {
public:
    template <typename Record>
    table::Section Add(const std::vector<Record>& records) {
        // Rounds up to a multiple of 8 with zero bytes, 61 to 64 while 64 stays 64, so that
        // records can be read in place from the mapped file.
        bytes_.resize((bytes_.size() + 7) / 8 * 8);
        // The offset is in bytes, the size in records. It must be taken after the padding and
        // before the records are appended.
        const table::Section section{static_cast<std::uint32_t>(bytes_.size()),
                                     static_cast<std::uint32_t>(records.size())};
        const auto* first = reinterpret_cast<const char*>(records.data());
        bytes_.insert(bytes_.end(), first, first + records.size() * sizeof(Record));
        return section;
    }
    void Save(const table::Header& header, const std::string& path) {
        std::memcpy(bytes_.data(), &header, sizeof header);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
        if (!out) throw Fault("cannot write " + path);
    }

private:
    std::vector<char> bytes_ = std::vector<char>(sizeof(table::Header));
};

// Parses the files, sorts words and characters, turns counts into logarithms of shares, flattens
// everything into arrays that refer to each other by index, and writes them as sections.
void Compile(const std::string& wordsPath, const std::string& charactersPath, const std::string& polyphonesPath,
             const std::string& outPath) {
    // Shared by all three inputs, so that a spelling has the same number in words, characters and
    // polyphones.
    Syllables syllables;
    std::vector<WordLine> words = ParseFile<WordLine>(wordsPath, [&](const std::vector<std::string>& f) {
        if (f.size() != 3) throw Fault("a word, its count and its reading");
        WordLine line{automation::Utf8ToUtf16(f[0]), std::stod(f[1]), {}};
        line.reading = UnitReading(line.key, f[2], syllables);
        return line;
    });
    std::vector<CharacterLine> characters =
        ParseFile<CharacterLine>(charactersPath, [&](const std::vector<std::string>& f) {
            if (f.size() != 3) throw Fault("a character, its count and its readings");
            CharacterLine line{OnlyCharacter(automation::Utf8ToUtf16(f[0])), std::stod(f[1]), {}};
            for (const std::string& reading : Split(f[2])) {
                const std::size_t colon = reading.find(':');
                if (colon == std::string::npos) throw Fault("a reading without its count: " + reading);
                line.readings.emplace_back(syllables.Code(reading.substr(0, colon)),
                                           std::stod(reading.substr(colon + 1)));
            }
            if (line.readings.empty()) throw Fault("no readings");
            return line;
        });
    std::map<char32_t, PolyphoneLines> polyphones;
    // Without a polyphone file there are no lines, and the three model sections are written with
    // no records.
    for (const auto& [number, f] : polyphonesPath.empty() ? Lines() : ReadLines(polyphonesPath)) {
        try {
            if (f.size() != 3) throw Fault("a character, a feature and its weights");
            const char32_t c = OnlyCharacter(automation::Utf8ToUtf16(f[0]));
            PolyphoneLines& model = polyphones[c];
            const std::vector<std::string> values = Split(f[2]);
            // A "=" line names the character's readings. It has to come before the feature lines,
            // whose weights are counted against it.
            if (f[1] == "=") {
                for (const std::string& value : values) model.classes.push_back(syllables.Code(value));
                continue;
            }
            if (values.size() != model.classes.size()) throw Fault("one weight per reading, after the readings");
            std::vector<float>& weights =
                model.weights[table::FeatureKey(c, f[1].data(), static_cast<std::uint32_t>(f[1].size()))];
            // Weights already present mean that this key has been filled before; appending to them
            // would shift the weights of all features after it.
            if (!weights.empty()) throw Fault("a feature given twice: " + f[1]);
            for (const std::string& value : values) weights.push_back(std::stof(value));
        } catch (const std::exception& fault) {
            throw Fault(polyphonesPath + ":" + std::to_string(number) + ": " + fault.what());
        }
    }

    // Words and characters are counted into one total, so that their shares can be compared with
    // each other.
    double total = 0;
    for (const WordLine& word : words) total += word.count;
    for (const CharacterLine& character : characters) total += character.count;
    // Ordered by UTF-16 units. Equal words end up side by side, which the check for duplicates
    // below depends on.
    std::sort(words.begin(), words.end(), [](const WordLine& a, const WordLine& b) { return a.key < b.key; });
    std::sort(characters.begin(), characters.end(),
              [](const CharacterLine& a, const CharacterLine& b) { return a.codePoint < b.codePoint; });

    table::Header header{};
    std::memcpy(header.magic, table::kMagic, sizeof header.magic);
    // The share of something counted once: with a total of a million, log(0.000001), about -13.8.
    header.logUnseenShare = static_cast<float>(std::log(1.0 / total));
    std::vector<table::Word> wordRecords;
    std::vector<char16_t> keyUnits;
    std::vector<table::SyllableCode> readingUnits;
    for (const WordLine& word : words) {
        // The units from the last record's start to the end of keyUnits are the previous word,
        // since its successor has not been appended yet.
        if (!wordRecords.empty() &&
            std::u16string_view(keyUnits.data(), keyUnits.size()).substr(wordRecords.back().keyStart) == word.key)
            throw Fault(wordsPath + ": a word given twice: " + automation::Utf16ToUtf8(word.key));
        // The start is noted before the units are appended. No length is stored: a word ends where
        // the next begins. Readings have one code per key unit, so the same start serves both
        // arrays.
        wordRecords.push_back(
            {static_cast<std::uint32_t>(keyUnits.size()), static_cast<float>(std::log(word.count / total))});
        keyUnits.insert(keyUnits.end(), word.key.begin(), word.key.end());
        readingUnits.insert(readingUnits.end(), word.reading.begin(), word.reading.end());
        header.longestWord = std::max(header.longestWord, static_cast<std::uint32_t>(word.key.size()));
    }
    std::vector<table::Character> characterRecords;
    std::vector<table::CharacterReading> characterReadings;
    for (const CharacterLine& character : characters) {
        // A count below 1 is raised to 1, so a character with count 0 gets the unseen share
        // instead of minus infinity.
        characterRecords.push_back({static_cast<std::uint32_t>(character.codePoint),
                                    static_cast<float>(std::log(std::max(character.count, 1.0) / total)),
                                    static_cast<std::uint32_t>(characterReadings.size())});
        // Readings are weighed within their character only: counts of 30 and 10 become log(0.75)
        // and log(0.25), whatever the character's own count.
        double readingTotal = 0;
        for (const auto& reading : character.readings) readingTotal += reading.second;
        for (const auto& [syllable, count] : character.readings)
            characterReadings.push_back({syllable, 0, static_cast<float>(std::log(count / readingTotal))});
    }
    std::vector<table::Polyphone> polyphoneRecords;
    std::vector<table::SyllableCode> classes;
    std::vector<table::Feature> features;
    std::vector<float> weights;
    for (const auto& [c, model] : polyphones) {
        // Starts are again taken before anything is appended. Weights lie feature after feature,
        // one per reading: with three readings, the second feature's begin three places after the
        // character's first.
        polyphoneRecords.push_back(
            {static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(classes.size()),
             static_cast<std::uint32_t>(model.classes.size()), static_cast<std::uint32_t>(features.size()),
             static_cast<std::uint32_t>(model.weights.size()), static_cast<std::uint32_t>(weights.size())});
        classes.insert(classes.end(), model.classes.begin(), model.classes.end());
        for (const auto& [key, featureWeights] : model.weights) {
            features.push_back({key});
            weights.insert(weights.end(), featureWeights.begin(), featureWeights.end());
        }
    }

    Writer writer;
    // Spellings can be written only now, after all inputs have been parsed, because any call of
    // Code may add one.
    header.spellings = writer.Add(syllables.Spellings());
    header.words = writer.Add(wordRecords);
    header.keyUnits = writer.Add(keyUnits);
    header.readingUnits = writer.Add(readingUnits);
    header.characters = writer.Add(characterRecords);
    header.characterReadings = writer.Add(characterReadings);
    header.polyphones = writer.Add(polyphoneRecords);
    header.classes = writer.Add(classes);
    header.features = writer.Add(features);
    header.weights = writer.Add(weights);
    writer.Save(header, outPath);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s WORDS CHARACTERS [POLYPHONES] OUT\n", argv[0]);
        return 2;
    }
    try {
        // OUT is the last argument in both forms; an empty polyphone path stands for none given.
        Compile(argv[1], argv[2], argc == 5 ? argv[3] : "", argv[argc - 1]);
    } catch (const std::exception& fault) {
        std::fprintf(stderr, "%s: %s\n", argv[0], fault.what());
        return 1;
    }
    return 0;
}
