#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
 * The text to speak, from files or standard input, decoded exactly.
 *
 * Each input's encoding: @p encoding when given; otherwise a byte-order mark
 * (UTF-8, UTF-16LE, UTF-16BE); otherwise UTF-8 when the bytes are valid
 * UTF-8; otherwise the legacy encoding of the user's language (see
 * LegacyEncoding). Bytes that are not valid in that encoding are an error
 * naming the input and the offset of the first such byte: nothing is
 * guessed or dropped.
 */
namespace say {

/**
 * The legacy encoding of the language of @p locale ("zh_CN.UTF-8", say):
 * GB18030 for zh_CN and zh_SG, BIG5 for zh_TW and zh_HK, SHIFT_JIS for
 * Japanese, EUC-KR for Korean; nothing for any other.
 */
std::optional<std::string> LegacyEncoding(std::string_view locale);

/** The user's locale for text: LC_ALL, LC_CTYPE or LANG, the first set and not empty; "C" when none is. */
std::string TextLocale();

/**
 * Decodes @p bytes, the contents of the input called @p name, as above, to
 * UTF-16 without a byte-order mark. Throws SayError(InputUnreadable).
 */
std::u16string DecodeText(std::string_view bytes, const std::string& name, const std::optional<std::string>& encoding,
                          std::string_view locale);

/**
 * Reads and decodes @p names in order ("-" or no names: standard input),
 * joined by line breaks. Throws SayError(InputUnreadable) for an input that
 * cannot be read or decoded, and when there is nothing to say.
 */
std::u16string ReadInputs(const std::vector<std::string>& names, const std::optional<std::string>& encoding);

}  // namespace say
