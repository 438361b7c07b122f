#include "platform/documents/chapter_lines.h"

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/documents/document_text.h"
#include "platform/text/characters.h"

namespace documents {

namespace {

// A heading is short: a longer line is a sentence that happens to begin with one's words.
constexpr std::size_t kLongestHeading = 40;

// A line that ends as a sentence or a clause of the text does is no heading.
bool EndsAsProse(char32_t c) { return c == U'。' || c == U'，' || c == U'；' || c == U'、' || c == U',' || c == U';'; }

const std::wregex& ChineseHeading() {
    static const std::wregex heading(
        L"(第\\s*[0-9０-９零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟]+\\s*[章回节卷部篇集幕话].*)|"
        L"([卷部篇]\\s*[0-9０-９零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟]+([\\s　:：·、.．—-].*)?)|"
        L"((序章|序言|序幕|楔子|引子|尾声|后记|終章|终章)([\\s　:：·].*)?)|(番外.*)");
    return heading;
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// The ASCII letters of @p word in lower case; empty when it holds anything else.
std::string LowerAscii(std::wstring_view word) {
    std::string lower;
    for (const wchar_t c : word) {
        if (!IsAsciiLetter(c)) return "";
        lower += static_cast<char>(c | 0x20);
    }
    return lower;
}

bool IsNumberWord(const std::string& word, bool tens) {
    static constexpr std::string_view kOnes[] = {"one",     "two",       "three",    "four",     "five",
                                                 "six",     "seven",     "eight",    "nine",     "ten",
                                                 "eleven",  "twelve",    "thirteen", "fourteen", "fifteen",
                                                 "sixteen", "seventeen", "eighteen", "nineteen", "hundred"};
    static constexpr std::string_view kTens[] = {"twenty", "thirty",  "forty",  "fifty",
                                                 "sixty",  "seventy", "eighty", "ninety"};
    for (const std::string_view known : kTens)
        if (word == known) return true;
    if (tens) return false;
    for (const std::string_view known : kOnes)
        if (word == known) return true;
    return false;
}

// The words of @p line, split at blanks and hyphens, each with where it begins.
struct Word {
    std::wstring_view text;
    std::size_t at;
};
std::vector<Word> WordsOf(std::wstring_view line) {
    std::vector<Word> words;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = std::min(line.find_first_of(L" \t-", at), line.size());
        if (end > at) words.push_back({line.substr(at, end - at), at});
        at = end + 1;
    }
    return words;
}

// Whether what follows an English heading's number (or a prologue's name) is a title, not a sentence going on:
// nothing, a mark, or a title after a mark or in capitals ("Chapter 3 explains" is a sentence).
bool TitleFollows(std::wstring_view rest) {
    std::size_t at = 0;
    const bool marked = at < rest.size() && (rest[at] == L'.' || rest[at] == L':');
    if (marked) ++at;
    while (at < rest.size() && (rest[at] == L' ' || rest[at] == L'\t')) ++at;
    if (at == rest.size()) return true;
    if (marked) return true;
    if (at == 0) return false;
    if (std::wstring_view(L"-—–:.").find(rest[at]) != std::wstring_view::npos) return true;
    return (rest[at] >= L'A' && rest[at] <= L'Z') ||
           std::wstring_view(L"\"'“‘(").find(rest[at]) != std::wstring_view::npos;
}

bool IsEnglishHeading(std::wstring_view line) {
    const std::vector<Word> words = WordsOf(line);
    if (words.empty()) return false;
    const std::size_t nameEnd = words[0].at + words[0].text.size();
    const std::string name = LowerAscii(words[0].text);
    if (name == "prologue" || name == "epilogue") return TitleFollows(line.substr(nameEnd));
    if ((name != "chapter" && name != "part" && name != "book") || words.size() < 2 || words[1].at != nameEnd + 1)
        return false;
    std::wstring_view number = words[1].text;
    while (!number.empty() && (number.back() == L'.' || number.back() == L':')) number.remove_suffix(1);
    std::size_t numberEnd = words[1].at + number.size();
    const std::string word = LowerAscii(number);
    const bool digits = !number.empty() && number.find_first_not_of(L"0123456789") == std::wstring_view::npos;
    bool numbered = digits || IsRomanNumeral(std::string(word)) || IsNumberWord(word, false);
    // "Twenty-One", "Twenty One"
    if (numbered && IsNumberWord(word, true) && words.size() > 2 && number.size() == words[1].text.size()) {
        std::wstring_view ones = words[2].text;
        while (!ones.empty() && (ones.back() == L'.' || ones.back() == L':')) ones.remove_suffix(1);
        if (words[2].at == numberEnd + 1 && IsNumberWord(LowerAscii(ones), false))
            numberEnd = words[2].at + ones.size();
    }
    return numbered && TitleFollows(line.substr(numberEnd));
}

}  // namespace

bool IsChapterHeading(std::u16string_view line) {
    std::wstring trimmed;
    for (std::size_t at = 0; at<line.size(); at += text::CharacterAt(line, at)> 0xFFFF ? 2 : 1) {
        const char32_t c = text::CharacterAt(line, at);
        if (trimmed.empty() && (text::IsBlank(c) || c == U'\uFEFF')) continue;
        trimmed += static_cast<wchar_t>(c);
        if (trimmed.size() > kLongestHeading) return false;
    }
    while (!trimmed.empty() && text::IsBlank(static_cast<char32_t>(trimmed.back()))) trimmed.pop_back();
    if (trimmed.empty() || EndsAsProse(static_cast<char32_t>(trimmed.back()))) return false;
    const wchar_t first = trimmed.front();
    // Most lines begin as no heading does: they are let go before any pattern is tried.
    if (std::wstring_view(L"第卷部篇序楔引尾后終终番CcPpBbEe").find(first) == std::wstring_view::npos) return false;
    return std::regex_match(trimmed, ChineseHeading()) || IsEnglishHeading(trimmed);
}

}  // namespace documents
