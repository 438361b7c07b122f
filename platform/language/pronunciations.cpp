/*
 * Turns a user's word list into entries and applies the respelled ones to a text. Reading a file
 * hands its whole text to the parser, which checks each line by itself and gathers complaints next
 * to the good entries. Respelling then uses the entries that are not pinyin and builds a
 * RewrittenText, so places in the spoken result can be traced back to the original.
 */
#include "platform/language/pronunciations.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/automation/utf.h"
#include "platform/process/user_files.h"
#include "platform/text/characters.h"

namespace language {

namespace {

// How many of @p text's characters are Han, and how many it has.
std::pair<std::size_t, std::size_t> HanCount(std::u16string_view text) {
    std::size_t han = 0, all = 0;
    for (std::size_t at = 0; at < text.size(); ++all) {
        const char32_t c = text::CharacterAt(text, at);
        han += text::IsHan(c);
        // Characters above 0xFFFF take two UTF-16 units, so the step differs while the count still
        // rises by one.
        at += c > 0xFFFF ? 2 : 1;
    }
    return {han, all};
}

// Tone-numbered pinyin, its syllables run together or apart: letters (ü as v or ü) then a tone from 1 to 5 each.
bool IsNumberedPinyin(std::u16string_view text, std::u16string& syllables) {
    syllables.clear();
    // True while a syllable has letters but no tone yet. It makes "2chong" fail at its first
    // digit, "chong22" at its second, and "chong2qing" at the end, where a tone is still owed.
    bool letters = false;
    for (const char16_t c : text) {
        if (c == u' ') continue;
        if ((c >= u'a' && c <= u'z') || c == u'ü') {
            syllables += c == u'ü' ? u'v' : c;
            letters = true;
        } else if (c >= u'1' && c <= u'5' && letters) {
            syllables += c;
            letters = false;
        } else {
            return false;
        }
    }
    return !syllables.empty() && !letters;
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && text::IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && text::IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Whether the word [from, to) of @p text stands apart from letters and digits of a spaced script around it.
bool StandsAsAWord(std::u16string_view text, std::size_t from, std::size_t to) {
    // Only an edge of the word that is itself a spaced letter or digit can be joined to its
    // neighbour. So "art" is refused inside "start", yet "WeChat" is accepted in 用WeChat付, because
    // Han characters are unspaced. The word must not be empty; Respell drops empty ones
    // beforehand.
    const auto joins = [](char32_t c) { return text::IsLetterOrDigit(c) && !text::IsUnspaced(c); };
    const bool spacedStart = joins(text::CharacterAt(text, from));
    const bool spacedEnd = joins(text::CharacterBefore(text, to));
    return !(spacedStart && from > 0 && joins(text::CharacterBefore(text, from))) &&
           !(spacedEnd && to < text.size() && joins(text::CharacterAt(text, to)));
}

}  // namespace

PronunciationList ParsePronunciations(std::string_view text) {
    PronunciationList list;
    // Counts every line, skipped ones too, so that the numbers in problems match the file.
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline. Then end is already the size of the text, and the
        // minimum keeps the removal in range.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::u16string whole = automation::Utf8ToUtf16(line);
        const std::u16string_view entry = Trimmed(whole);
        if (entry.empty() || entry.front() == u'#') continue;
        // A tab is looked for first, so that a word before it may hold blanks of its own. Without
        // one, "Tessavo tess ah vo" splits at the first blank into "Tessavo" and "tess ah vo".
        const std::size_t tab = entry.find(u'\t');
        std::size_t apart = tab;
        if (apart == std::u16string_view::npos)
            apart =
                std::find_if(entry.begin(), entry.end(), [](char16_t c) { return text::IsBlank(c); }) - entry.begin();
        const std::u16string_view word = Trimmed(entry.substr(0, apart));
        const std::u16string_view spoken = apart < entry.size() ? Trimmed(entry.substr(apart + 1)) : u"";
        const auto problem = [&list, number](const std::string& what) {
            list.problems.push_back(std::to_string(number) + ": " + what);
        };
        if (spoken.empty()) {
            problem("no pronunciation after the word");
            continue;
        }
        // 重庆 counts 2 of 2 and goes on as pinyin, WeChat counts 0 of 6 and is a respelling, and T恤
        // counts 1 of 2 and is refused.
        const auto [han, all] = HanCount(word);
        Pronunciation pronunciation{std::u16string(word), std::u16string(spoken), han > 0};
        if (han > 0 && han < all) {
            problem("a Chinese word is written in Han characters alone");
            continue;
        }
        // The check reads the line's own text and writes the joined syllables over the entry's
        // copy, so "chan2 yu2" is stored as "chan2yu2".
        if (pronunciation.pinyin && !IsNumberedPinyin(spoken, pronunciation.spoken)) {
            problem("a Chinese word is spoken as pinyin with tone numbers (chong2qing4), not \"" +
                    automation::Utf16ToUtf8(spoken) + "\"");
            continue;
        }
        // Done only after the checks, so a broken later line does not remove a good earlier entry
        // for the same word.
        std::erase_if(list.entries, [&word](const Pronunciation& earlier) { return earlier.word == word; });
        list.entries.push_back(std::move(pronunciation));
    }
    return list;
}

PronunciationList ReadPronunciations(const std::filesystem::path& path) {
    std::string text;
    // An empty path counts as a missing file, and a missing file is no problem to report: the list
    // is simply empty.
    if (const int error = path.empty() ? ENOENT : process::ReadWholeFile(path, text); error != 0) {
        PronunciationList none;
        if (error != ENOENT) none.problems.push_back(path.string() + ": cannot read it: " + std::strerror(error));
        return none;
    }
    PronunciationList list = ParsePronunciations(text);
    for (std::string& problem : list.problems) problem = path.string() + ":" + problem;
    return list;
}

std::filesystem::path PronunciationsPath() {
    if (const char* chosen = std::getenv("TESSAVO_PRONUNCIATIONS"); chosen && *chosen) return chosen;
    // With no user folder the empty path is returned as it is, which ReadPronunciations takes as
    // no list.
    const std::filesystem::path folder = process::UserFolder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? folder : folder / "tessavo" / "pronunciations.txt";
}

RewrittenText Respell(std::u16string_view text, const PronunciationList& list) {
    std::vector<const Pronunciation*> respelled;
    for (const Pronunciation& entry : list.entries)
        if (!entry.pinyin && !entry.word.empty()) respelled.push_back(&entry);
    // With the longest first, the first match found at a place is also the longest that stands
    // there as a word. A shorter entry still gets its turn where the longer one fails.
    std::sort(respelled.begin(), respelled.end(),
              [](const Pronunciation* a, const Pronunciation* b) { return a->word.size() > b->word.size(); });
    RewrittenText rewritten;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size() && !respelled.empty();) {
        const auto found = std::find_if(respelled.begin(), respelled.end(), [&](const Pronunciation* entry) {
            return text.substr(at, entry->word.size()) == entry->word &&
                   StandsAsAWord(text, at, at + entry->word.size());
        });
        if (found == respelled.end()) {
            ++at;
            continue;
        }
        rewritten.Keep(text.substr(kept, at - kept));
        rewritten.Replace(static_cast<std::int32_t>((*found)->word.size()), (*found)->spoken);
        // Jumps past the replaced word, so neither its original nor its respelling is searched
        // again. Text from kept onward has not been handed over yet.
        at = kept = at + (*found)->word.size();
    }
    rewritten.Keep(text.substr(kept));
    return rewritten;
}

}  // namespace language
