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
 * (UTF-8, UTF-16LE, UTF-16BE); UTF-16 without one, told by the zero bytes
 * of its ASCII characters, all at odd or all at even offsets; UTF-8, when
 * the bytes are valid UTF-8; the legacy encoding of the user's language (see
 * LegacyEncoding) where it has one, also for bytes not all valid in it,
 * except that Chinese text in the other Chinese table (Big5 under zh_CN,
 * GB18030 under zh_TW), which uchardet detects and whose bytes show it,
 * is read in that table; else the encoding uchardet detects, when every
 * byte is valid in it; else UTF-8. What does not decode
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

/**
 * The encoding of a text found as above for a user of @p locale, from
 * @p sample: the whole text, or its first bytes when not @p whole (then a
 * character cut off at the sample's end does not count against an encoding).
 */
std::string EncodingFound(std::string_view sample, std::string_view locale, bool whole = true);

/** Decodes @p bytes in the encoding found as above for a user of @p locale. */
DecodedText DecodeText(std::string_view bytes, std::string_view locale);

/**
 * Decodes @p bytes in @p encoding (a byte-order mark of it is not part of
 * the text); nothing when iconv does not know the encoding.
 */
std::optional<DecodedText> DecodeAs(std::string_view bytes, const std::string& encoding);

/**
 * Decodes a text that comes in blocks, as iconv knows @p encoding: a
 * character cut at a block's end is completed by the next block. The
 * byte-order mark at the start is no part of the text.
 */
class StreamDecoder {
public:
    /** Nothing decodes when iconv does not know @p encoding: see Known. */
    explicit StreamDecoder(const std::string& encoding);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    bool Known() const;
    const std::string& Encoding() const { return encoding_; }

    /**
     * Appends the text of the next @p bytes to @p text, U+FFFD for bytes
     * that do not decode; @p last: no more follow (a character left
     * incomplete is then invalid).
     */
    void Decode(std::string_view bytes, bool last, std::u16string& text);

    /** The offset, from the first block's start, of the first byte that did not decode. */
    std::optional<std::size_t> InvalidAt() const { return invalidAt_; }

private:
    const std::string encoding_;
    void* converter_;           // iconv_t
    std::string held_;          // the start of a character cut at the last block's end
    std::size_t consumed_ = 0;  // bytes decoded before held_
    bool started_ = false;      // the text's first character has been seen
    std::optional<std::size_t> invalidAt_;
};

/**
 * A text file's contents as an editor shows them: UTF-16 (with a byte-order
 * mark or without) is read whole; any other text up to its first zero byte,
 * decoded as DecodeText does, with U+FFFD for what does not decode.
 */
std::u16string ReadableText(std::string_view bytes, std::string_view locale);

}  // namespace text
