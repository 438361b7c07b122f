#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace text {

/**
 * @p text with its ASCII letters in lower case, for comparing names without
 * regard to case (voice names, language codes, file extensions, encodings);
 * other bytes stay as they are.
 */
inline std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace text
