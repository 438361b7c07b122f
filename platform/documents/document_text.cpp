#include "platform/documents/document_text.h"

#include <regex>
#include <string_view>

namespace documents {

namespace {

// The most characters a title made from a chapter's first line keeps: what a player shows in its list.
constexpr std::size_t kLongestMadeTitle = 40;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string OneLine(std::string_view text) {
    std::string line;
    bool blank = false;
    for (const char c : text) {
        if (IsBlank(c)) {
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

bool IsRomanNumeral(std::string_view text) {
    static const std::regex roman("m{0,3}(cm|cd|d?c{0,3})(xc|xl|l?x{0,3})(ix|iv|v?i{0,3})", std::regex::icase);
    return !text.empty() && std::regex_match(text.begin(), text.end(), roman);
}

void NameUntitledChapters(DocumentText& document) {
    for (Chapter& chapter : document.chapters) {
        if (!chapter.title.empty() || chapter.start >= document.text.size()) continue;
        const std::string_view rest = std::string_view(document.text).substr(chapter.start);
        std::string line = OneLine(rest.substr(0, rest.find('\n')));
        // Cut after whole characters (UTF-8 lead bytes), never inside one.
        std::size_t characters = 0, at = 0;
        for (; at < line.size(); ++at)
            if ((static_cast<unsigned char>(line[at]) & 0xC0) != 0x80 && characters++ == kLongestMadeTitle) break;
        if (at < line.size()) line = line.substr(0, at) + "…";
        chapter.title = line;
    }
}

}  // namespace documents
