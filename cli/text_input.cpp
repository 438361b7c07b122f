#include "cli/text_input.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/lower_case.h"
#include "cli/say_error.h"

namespace say {

namespace {

[[noreturn]] void Unreadable(const std::string& what) { throw SayError(ExitStatus::InputUnreadable, what); }

struct ByteOrderMark {
    std::string_view bytes;
    const char* encoding;
};
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

// Converts @p bytes from @p encoding with glibc's iconv, which stops at the first byte that is not valid.
// Returns that byte's offset, or nothing when everything converted.
std::optional<std::size_t> Convert(std::string_view bytes, const std::string& encoding, std::u16string& text) {
    const iconv_t converter = iconv_open("UTF-16LE", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw SayError(ExitStatus::BadUsage, "unknown encoding \"" + encoding + "\"");
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    std::optional<std::size_t> invalid;
    // A second call with no input flushes what a stateful encoding still holds.
    if (iconv(converter, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(converter, nullptr, nullptr, &outAt, &outLeft) == static_cast<std::size_t>(-1))
        invalid = bytes.size() - inLeft;
    iconv_close(converter);
    const std::size_t units = static_cast<std::size_t>(outAt - out.data()) / 2;
    text.resize(units);
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                        static_cast<unsigned char>(out[2 * i + 1]) << 8);
    return invalid;
}

std::u16string DecodeAs(std::string_view bytes, std::size_t skipped, const std::string& encoding,
                        const std::string& name) {
    std::u16string text;
    if (const auto invalid = Convert(bytes.substr(skipped), encoding, text))
        Unreadable(name + ": not valid " + encoding + " at byte " + std::to_string(skipped + *invalid));
    // A mark left by an encoding named by the user is not part of the text.
    if (!text.empty() && text.front() == u'\xFEFF') text.erase(0, 1);
    return text;
}

std::string ReadAll(int descriptor, const std::string& name) {
    std::string bytes;
    char block[65536];
    for (;;) {
        const ssize_t got = read(descriptor, block, sizeof block);
        if (got == 0) return bytes;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Unreadable("cannot read " + name + ": " + std::strerror(errno));
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

std::string ReadInput(const std::string& name) {
    if (name == "-") return ReadAll(STDIN_FILENO, "standard input");
    const int descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) Unreadable("cannot read " + name + ": " + std::strerror(errno));
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        Unreadable("cannot read " + name + ": it is a folder");
    }
    std::string bytes = ReadAll(descriptor, name);
    close(descriptor);
    return bytes;
}

}  // namespace

std::optional<std::string> LegacyEncoding(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    const std::string tag = LowerCase(locale);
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

std::u16string DecodeText(std::string_view bytes, const std::string& name, const std::optional<std::string>& encoding,
                          std::string_view locale) {
    if (encoding) return DecodeAs(bytes, 0, *encoding, name);
    for (const ByteOrderMark& mark : kMarks)
        if (bytes.starts_with(mark.bytes)) return DecodeAs(bytes, mark.bytes.size(), mark.encoding, name);
    std::u16string text;
    const auto invalid = Convert(bytes, "UTF-8", text);
    if (!invalid) return text;
    const auto legacy = LegacyEncoding(locale);
    if (!legacy)
        Unreadable(name + ": not valid UTF-8 at byte " + std::to_string(*invalid) +
                   "; name its encoding with --encoding");
    return DecodeAs(bytes, 0, *legacy, name);
}

std::u16string ReadInputs(const std::vector<std::string>& names, const std::optional<std::string>& encoding) {
    const std::vector<std::string> inputs = names.empty() ? std::vector<std::string>{"-"} : names;
    const std::string locale = TextLocale();
    std::u16string text;
    for (const std::string& name : inputs) {
        if (!text.empty()) text += u'\n';
        text += DecodeText(ReadInput(name), name == "-" ? "standard input" : name, encoding, locale);
    }
    const bool blank = std::all_of(text.begin(), text.end(), [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == u'\x3000';
    });
    if (blank) Unreadable("nothing to say: the input is empty");
    return text;
}

}  // namespace say
