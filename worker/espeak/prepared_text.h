#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/** A text as espeak-ng takes it, with the way back to the text's own positions. */
struct PreparedText {
    std::string utf8; /**< control characters but line breaks and tabs (NUL too) become blanks */
    /** UTF-16 offset in the text of each character of utf8, plus one past the end. */
    std::vector<std::int32_t> offsets;
};

PreparedText PrepareText(std::u16string_view text);
