#include "platform/text/text_decoding.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace text {

namespace {

struct ByteOrderMark {
    std::string_view bytes;
    const char* encoding;
};
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};
constexpr char16_t kReplacement = u'\uFFFD';

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Appends the UTF-16LE bytes iconv wrote to @p text.
void AppendUnits(const char* bytes, std::size_t count, std::u16string& text) {
    for (std::size_t i = 0; i + 1 < count; i += 2)
        text +=
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
}

// Converts @p bytes with glibc's iconv. A byte that does not decode becomes U+FFFD and decoding goes on
// after it; the first such byte's offset is kept.
DecodedText Convert(iconv_t converter, std::string_view bytes, const std::string& encoding) {
    DecodedText decoded{{}, encoding, std::nullopt};
    decoded.text.reserve(bytes.size());
    char block[16384];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    for (bool flushing = false;;) {
        char* out = block;
        std::size_t outLeft = sizeof block;
        // A call without input flushes what a stateful encoding still holds.
        const std::size_t result = flushing ? iconv(converter, nullptr, nullptr, &out, &outLeft)
                                            : iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        AppendUnits(block, sizeof block - outLeft, decoded.text);
        if (error == E2BIG) continue;
        if (error == EILSEQ || error == EINVAL) {
            if (!decoded.invalidAt) decoded.invalidAt = bytes.size() - inLeft;
            decoded.text += kReplacement;
            // An incomplete sequence at the end is one replacement; a bad byte inside, one each.
            const std::size_t skip = error == EINVAL ? inLeft : 1;
            in += skip;
            inLeft -= skip;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        if (flushing) break;
        flushing = inLeft == 0;
    }
    return decoded;
}

// The encoding uchardet finds most likely for @p bytes; empty when it finds none.
std::string DetectedEncoding(std::string_view bytes) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                            uchardet_delete);
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(detector.get());
    const char* charset = uchardet_get_charset(detector.get());
    return charset ? charset : "";
}

}  // namespace

std::optional<std::string> LegacyEncoding(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::string tag;
    for (char c : locale) tag += ToLower(c);
    const std::string language = tag.substr(0, tag.find('_'));
    if (tag == "zh_cn" || tag == "zh_sg") return "GB18030";
    if (tag == "zh_tw" || tag == "zh_hk") return "BIG5";
    if (language == "ja") return "SHIFT_JIS";
    if (language == "ko") return "EUC-KR";
    return std::nullopt;
}

std::string TextLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return "C";
}

std::optional<DecodedText> DecodeAs(std::string_view bytes, const std::string& encoding) {
    const iconv_t converter = iconv_open("UTF-16LE", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    DecodedText decoded = Convert(converter, bytes, encoding);
    iconv_close(converter);
    // iconv keeps the mark of an encoding that has one; it is no part of the text.
    if (!decoded.text.empty() && decoded.text.front() == u'\uFEFF') decoded.text.erase(0, 1);
    return decoded;
}

DecodedText DecodeText(std::string_view bytes, std::string_view locale) {
    for (const ByteOrderMark& mark : kMarks) {
        if (!bytes.starts_with(mark.bytes)) continue;
        DecodedText decoded = *DecodeAs(bytes.substr(mark.bytes.size()), mark.encoding);
        if (decoded.invalidAt) *decoded.invalidAt += mark.bytes.size();
        return decoded;
    }
    DecodedText utf8 = *DecodeAs(bytes, "UTF-8");
    if (!utf8.invalidAt) return utf8;
    // The user's language tells the encoding of older files where it has one of its own: a damaged file
    // in it is still read in it. Otherwise a detector guesses, and is believed only where every byte is
    // valid in its guess.
    if (const auto legacy = LegacyEncoding(locale)) {
        if (auto decoded = DecodeAs(bytes, *legacy)) return *decoded;
    } else if (const std::string detected = DetectedEncoding(bytes); !detected.empty()) {
        if (auto decoded = DecodeAs(bytes, detected); decoded && !decoded->invalidAt) return *decoded;
    }
    return utf8;
}

std::u16string ReadableText(std::string_view bytes, std::string_view locale) {
    const bool utf16 = bytes.starts_with(kMarks[1].bytes) || bytes.starts_with(kMarks[2].bytes);
    if (!utf16) bytes = bytes.substr(0, bytes.find('\0'));
    return DecodeText(bytes, locale).text;
}

}  // namespace text
