#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

/**
 * Text files as users have them, decoded to UTF-16: one decoder for the
 * window and the command line.
 *
 * The encoding of some bytes is found in this order: a byte-order mark
 * (UTF-8, UTF-16LE, UTF-16BE); UTF-8, when the bytes are valid UTF-8; the
 * legacy encoding of the user's language (see LegacyEncoding) where it has
 * one, also for bytes not all valid in it; else the encoding uchardet
 * detects, when every byte is valid in it; else UTF-8. What does not decode
 * in the encoding found is replaced by U+FFFD, and its offset told.
 */
namespace text {

/**
 * The legacy encoding of the language of @p locale ("zh_CN.UTF-8", say):
 * GB18030 for zh_CN and zh_SG, BIG5 for zh_TW and zh_HK, SHIFT_JIS for
 * Japanese, EUC-KR for Korean; nothing for any other.
 */
std::optional<std::string> LegacyEncoding(std::string_view locale);

/** The user's locale for text: LC_ALL, LC_CTYPE or LANG, the first set and not empty; "C" when none is. */
std::string TextLocale();

/** What some bytes decoded to. */
struct DecodedText {
    std::u16string text;  /**< without a byte-order mark; U+FFFD where bytes did not decode */
    std::string encoding; /**< the encoding they were read in, as iconv names it */
    /** The offset of the first byte that is not valid in that encoding; none when every byte decoded. */
    std::optional<std::size_t> invalidAt;
};

/** Decodes @p bytes in the encoding found as above for a user of @p locale. */
DecodedText DecodeText(std::string_view bytes, std::string_view locale);

/**
 * Decodes @p bytes in @p encoding (a byte-order mark of it is not part of
 * the text); nothing when iconv does not know the encoding.
 */
std::optional<DecodedText> DecodeAs(std::string_view bytes, const std::string& encoding);

/**
 * A text file's contents as an editor shows them: UTF-16 with a byte-order
 * mark is read whole; any other text up to its first zero byte, decoded as
 * DecodeText does, with U+FFFD for what does not decode.
 */
std::u16string ReadableText(std::string_view bytes, std::string_view locale);

}  // namespace text
