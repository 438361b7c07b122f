#include "worker/flite/flite_text.h"

#include <algorithm>

#include "platform/text/characters.h"
#include "platform/text/short_lines.h"

namespace {

using text::IsBlank;
using text::IsHighSurrogate;
using text::IsLowSurrogate;
bool IsAsciiPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// The places in @p text of the characters flite gets: runs of punctuation cut short.
std::vector<std::size_t> KeptUnits(std::u16string_view text) {
    std::vector<std::size_t> kept;
    kept.reserve(text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        run = text[i] < 0x80 && IsAsciiPunctuation(static_cast<char>(text[i])) ? run + 1 : 0;
        if (run <= kLongestPunctuationRun) kept.push_back(i);
    }
    return kept;
}

// Where the piece of @p kept starting at @p start ends: after the last sentence, line or clause end, else the last
// blank, within the limit.
std::size_t PieceEnd(std::u16string_view text, const std::vector<std::size_t>& kept, std::size_t start) {
    const std::size_t limit = start + kFlitePieceLength;
    if (limit >= kept.size()) return kept.size();
    for (const int strength : {2, 1})
        for (std::size_t i = limit; i > start + 1; --i)
            if (text::CutStrength(text::CharacterBefore(text, kept[i - 1] + 1)) >= strength) return i;
    return IsLowSurrogate(text[kept[limit]]) ? limit - 1 : limit;
}

// Appends text[i] (with its low surrogate) as UTF-8, each byte noting the unit it came from.
void AppendCharacter(std::u16string_view text, std::size_t i, FlitePiece& piece) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    else if (IsHighSurrogate(c) || IsLowSurrogate(c))
        c = 0xFFFD;
    if (c == 0 || (c < 0x20 && !IsBlank(c))) c = ' ';
    char bytes[4];
    int count = 0;
    if (c < 0x80) {
        bytes[count++] = static_cast<char>(c);
    } else if (c < 0x800) {
        bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes[count++] = static_cast<char>(0xF0 | (c >> 18));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    piece.utf8.append(bytes, static_cast<std::size_t>(count));
    piece.offsets.insert(piece.offsets.end(), static_cast<std::size_t>(count), static_cast<std::int32_t>(i));
}

// The piece of @p kept [from, to) as UTF-8, tokens too long split by blanks of our own.
FlitePiece Encode(std::u16string_view text, const std::vector<std::size_t>& kept, std::size_t from, std::size_t to) {
    FlitePiece piece;
    std::size_t tokenBytes = 0;
    for (std::size_t k = from; k < to; ++k) {
        const std::size_t i = kept[k];
        const char16_t c = text[i];
        if (IsLowSurrogate(c) && k > from && kept[k - 1] == i - 1 && IsHighSurrogate(text[i - 1])) continue;
        if (IsBlank(c)) {
            // A short line without a mark at its end (a title, a line of verse) is a phrase of its own.
            if (text::LineBreakEndsClause(text, i)) {
                piece.utf8 += ',';
                piece.offsets.push_back(static_cast<std::int32_t>(i));
            }
            tokenBytes = 0;
        } else if (tokenBytes >= kLongestToken - 3) {
            // A blank of our own, standing where the next character does.
            piece.utf8 += ' ';
            piece.offsets.push_back(static_cast<std::int32_t>(i));
            tokenBytes = 0;
        }
        const std::size_t before = piece.utf8.size();
        AppendCharacter(text, i, piece);
        if (!IsBlank(c)) tokenBytes += piece.utf8.size() - before;
    }
    piece.offsets.push_back(static_cast<std::int32_t>(to < kept.size() ? kept[to] : text.size()));
    return piece;
}

}  // namespace

std::vector<FlitePiece> PrepareForFlite(std::u16string_view text) {
    const std::vector<std::size_t> kept = KeptUnits(text);
    std::vector<FlitePiece> pieces;
    for (std::size_t start = 0; start < kept.size();) {
        const std::size_t end = PieceEnd(text, kept, start);
        const bool blank =
            std::all_of(kept.begin() + start, kept.begin() + end, [&text](std::size_t i) { return IsBlank(text[i]); });
        if (!blank) pieces.push_back(Encode(text, kept, start, end));
        start = end;
    }
    return pieces;
}
