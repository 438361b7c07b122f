#pragma once

#include <string>
#include <string_view>

/**
 * Conversions between the program's UTF-8 texts and the UTF-16 strings of
 * the automation runtime. Invalid input never fails: each malformed sequence
 * becomes U+FFFD, so any bytes a user's file holds can cross safely.
 */
namespace automation {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

/** Compares two names as automation does: letter case (A-Z) does not count. */
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace automation
