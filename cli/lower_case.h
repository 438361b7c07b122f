#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace say {

/**
 * @p text with its ASCII letters in lower case, for comparing what a user
 * typed (voice names, language codes, extensions, encodings) without regard
 * to case; other bytes stay as they are.
 */
inline std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace say
