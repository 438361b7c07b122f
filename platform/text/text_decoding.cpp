#include "platform/text/text_decoding.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/process/shared_library.h"

namespace text {

namespace {

// uchardet, loaded when the first file of an unknown encoding is read rather than when the program starts.
struct UchardetLibrary {
    decltype(&uchardet_new) create;
    decltype(&uchardet_delete) destroy;
    decltype(&uchardet_handle_data) handle_data;
    decltype(&uchardet_data_end) data_end;
    decltype(&uchardet_get_charset) get_charset;
};

const UchardetLibrary* LoadUchardet() {
    return process::LoadTable<UchardetLibrary>(
        "libuchardet.so.0", [](const process::Library& library, UchardetLibrary& table) {
            return library.Find("uchardet_new", table.create) && library.Find("uchardet_delete", table.destroy) &&
                   library.Find("uchardet_handle_data", table.handle_data) &&
                   library.Find("uchardet_data_end", table.data_end) &&
                   library.Find("uchardet_get_charset", table.get_charset);
        });
}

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

// The encoding uchardet finds most likely for @p bytes; empty when it finds none or cannot be loaded.
std::string DetectedEncoding(std::string_view bytes) {
    const UchardetLibrary* uchardet = LoadUchardet();
    if (!uchardet) return {};
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet->create(),
                                                                                            uchardet->destroy);
    if (!detector || uchardet->handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet->data_end(detector.get());
    const char* charset = uchardet->get_charset(detector.get());
    return charset ? charset : "";
}

// The UTF-16 that @p sample is written in without a byte-order mark, told by its zero bytes: the high bytes of
// ASCII characters (line breaks, spaces, digits), all at odd offsets (little-endian) or all at even ones. A text
// of an eight-bit encoding has no zero bytes, or not in that pattern; empty when it is not UTF-16.
std::string Utf16WithoutMark(std::string_view sample, bool whole) {
    constexpr std::size_t kFewestZeros = 2;
    std::size_t zeros[2] = {0, 0};
    for (std::size_t i = 0; i < sample.size(); ++i)
        if (sample[i] == '\0') ++zeros[i % 2];
    if ((whole && sample.size() % 2 != 0) || (zeros[0] != 0) == (zeros[1] != 0) || zeros[0] + zeros[1] < kFewestZeros)
        return {};
    return zeros[1] != 0 ? "UTF-16LE" : "UTF-16BE";
}

// Among the two-byte characters of Big5 or GBK text, the share whose second byte is below 0xA1: nearly half in
// Big5, whose most common characters have one, and none in GB2312, which holds all the common characters of
// simplified Chinese. Either table decodes the other's text without an error, as nonsense.
double LowSecondByteShare(std::string_view bytes) {
    std::size_t pairs = 0, low = 0;
    for (std::size_t i = 0; i + 1 < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
        if (lead < 0x80) {
            ++i;
        } else if (second >= 0x30 && second <= 0x39) {  // one of GB18030's four-byte characters
            i += 4;
        } else {
            ++pairs;
            low += second < 0xA1;
            i += 2;
        }
    }
    constexpr std::size_t kFewestPairs = 8;
    return pairs < kFewestPairs ? -1 : static_cast<double>(low) / static_cast<double>(pairs);
}

// Which of the Chinese tables, @p legacy (the user's language's) or the detector's @p detected, @p sample is
// written in, where the detector names the other one: Big5 text has many low second bytes, GB2312 text none.
std::string ChineseTable(std::string_view sample, const std::string& legacy, const std::string& detected) {
    constexpr double kBig5Share = 0.2, kGbShare = 0.02;
    const bool legacyIsGb = legacy == "GB18030",
               detectedIsGb = detected == "GB18030" || detected == "GB2312" || detected == "GBK";
    const double share = LowSecondByteShare(sample);
    if (legacyIsGb && detected == "BIG5" && share >= kBig5Share) return detected;
    if (legacy == "BIG5" && detectedIsGb && share >= 0 && share < kGbShare) return "GB18030";
    return legacy;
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
    StreamDecoder decoder(encoding);
    if (!decoder.Known()) return std::nullopt;
    DecodedText decoded{{}, encoding, std::nullopt};
    decoded.text.reserve(bytes.size());
    decoder.Decode(bytes, true, decoded.text);
    decoded.invalidAt = decoder.InvalidAt();
    return decoded;
}

std::string EncodingFound(std::string_view sample, std::string_view locale, bool whole) {
    for (const ByteOrderMark& mark : kMarks)
        if (sample.starts_with(mark.bytes)) return mark.encoding;
    // The few bytes of a character the sample's end may have cut off are no sign of a wrong encoding.
    constexpr std::size_t kLongestCharacter = 4;
    const auto validIn = [&](const std::string& encoding) {
        const auto decoded = DecodeAs(sample, encoding);
        return decoded && (!decoded->invalidAt || (!whole && *decoded->invalidAt + kLongestCharacter >= sample.size()));
    };
    if (const std::string utf16 = Utf16WithoutMark(sample, whole); !utf16.empty() && validIn(utf16)) return utf16;
    if (validIn("UTF-8")) return "UTF-8";
    // The user's language tells the encoding of older files where it has one of its own: a damaged file
    // in it is still read in it, unless it is a Chinese text in the other Chinese table (Big5 under a
    // simplified-Chinese locale, say), which decodes without an error as nonsense. Otherwise a detector
    // guesses, and is believed only where every byte is valid in its guess.
    const auto legacy = LegacyEncoding(locale);
    if (legacy && *legacy != "GB18030" && *legacy != "BIG5") return *legacy;
    const std::string detected = DetectedEncoding(sample);
    const bool believed = !detected.empty() && validIn(detected);
    if (legacy) return believed ? ChineseTable(sample, *legacy, detected) : *legacy;
    return believed ? detected : "UTF-8";
}

DecodedText DecodeText(std::string_view bytes, std::string_view locale) {
    const std::string encoding = EncodingFound(bytes, locale);
    // A byte-order mark's encoding takes the bytes after it; DecodeAs leaves the mark out of the text.
    if (auto decoded = DecodeAs(bytes, encoding)) return std::move(*decoded);
    return *DecodeAs(bytes, "UTF-8");
}

StreamDecoder::StreamDecoder(const std::string& encoding)
    : encoding_(encoding), converter_(iconv_open("UTF-16LE", encoding.c_str())) {}

StreamDecoder::~StreamDecoder() {
    if (Known()) iconv_close(static_cast<iconv_t>(converter_));
}

bool StreamDecoder::Known() const { return converter_ != reinterpret_cast<void*>(-1); }

// A byte that does not decode becomes U+FFFD and decoding goes on after it; the first such byte's offset
// is kept.
void StreamDecoder::Decode(std::string_view bytes, bool last, std::u16string& text) {
    const iconv_t converter = static_cast<iconv_t>(converter_);
    const std::size_t textStart = text.size();
    // The bytes are read where they are, unless a character cut at the last block's end waits for them.
    if (!held_.empty()) {
        held_.append(bytes);
        bytes = held_;
    }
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
        AppendUnits(block, sizeof block - outLeft, text);
        if (error == E2BIG) continue;
        if (error == EINVAL && !last) break;
        if (error == EILSEQ || error == EINVAL) {
            if (!invalidAt_) invalidAt_ = consumed_ + (bytes.size() - inLeft);
            text += kReplacement;
            // An incomplete sequence at the end is one replacement; a bad byte inside, one each.
            const std::size_t skip = error == EINVAL ? inLeft : 1;
            in += skip;
            inLeft -= skip;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        if (flushing || !last) break;
        flushing = inLeft == 0;
    }
    consumed_ += bytes.size() - inLeft;
    held_ = std::string(in, inLeft);
    // iconv keeps the mark of an encoding that has one; it is no part of the text.
    if (!started_ && text.size() > textStart) {
        started_ = true;
        if (text[textStart] == u'\uFEFF') text.erase(textStart, 1);
    }
}

std::u16string ReadableText(std::string_view bytes, std::string_view locale) {
    const std::string encoding = EncodingFound(bytes, locale);
    if (encoding.starts_with("UTF-16")) return DecodeAs(bytes, encoding)->text;
    return DecodeText(bytes.substr(0, bytes.find('\0')), locale).text;
}

}  // namespace text
