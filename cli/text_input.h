#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
 * The text to speak, from files or standard input, decoded exactly.
 *
 * Each input's encoding: @p encoding when given; otherwise the one the
 * shared decoder finds (platform/text/text_decoding.h). Bytes that are not
 * valid in that encoding are an error naming the input and the offset of
 * the first such byte: nothing is dropped.
 */
namespace say {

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
