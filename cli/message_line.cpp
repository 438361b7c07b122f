/*
 * Escapes what a terminal should not receive and writes messages to standard error:
 * WriteMessageLine passes its text through Shown, which steps through it by the lengths
 * CharacterLength finds.
 */
#include "cli/message_line.h"

#include <cstdio>

#include "platform/text/characters.h"

namespace say {

namespace {

// How many bytes the UTF-8 character at @p at of @p text takes; 0 where no whole character begins there.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                               : lead >= 0xE0                ? 3
                               : lead >= 0xC2                ? 2
                                                             : 0;
    // Tested before the loop below, so that a character cut off by the end of the text is not read
    // past it.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string Shown(std::string_view message) {
    std::string shown;
    char escape[16];
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t length = CharacterLength(message, at);
        if (length == 0 || text::IsInvisibleControl(text::CharacterAt(message, at))) {
            if (length <= 1)
                std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(message[at]));
            else
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(text::CharacterAt(message, at)));
            shown += escape;
            // A broken byte is passed alone, so the loop moves on and the next byte gets its own
            // test.
            at += length ? length : 1;
            continue;
        }
        shown.append(message, at, length);
        at += length;
    }
    return shown;
}

void WriteMessageLine(std::string_view message) { std::fprintf(stderr, "tessavo-say: %s\n", Shown(message).c_str()); }

}  // namespace say
