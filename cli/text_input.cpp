#include "cli/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/say_error.h"
#include "platform/text/characters.h"
#include "platform/text/text_decoding.h"

namespace say {

namespace {

[[noreturn]] void Unreadable(const std::string& what) { throw SayError(ExitStatus::InputUnreadable, what); }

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

std::u16string DecodeText(std::string_view bytes, const std::string& name, const std::optional<std::string>& encoding,
                          std::string_view locale) {
    std::optional<text::DecodedText> decoded =
        encoding ? text::DecodeAs(bytes, *encoding) : text::DecodeText(bytes, locale);
    if (!decoded) throw SayError(ExitStatus::BadUsage, "unknown encoding \"" + *encoding + "\"");
    if (decoded->invalidAt)
        Unreadable(name + ": not valid " + decoded->encoding + " at byte " + std::to_string(*decoded->invalidAt) +
                   (encoding ? "" : "; name its encoding with --encoding"));
    return std::move(decoded->text);
}

std::u16string ReadInputs(const std::vector<std::string>& names, const std::optional<std::string>& encoding) {
    const std::vector<std::string> inputs = names.empty() ? std::vector<std::string>{"-"} : names;
    const std::string locale = text::TextLocale();
    std::u16string text;
    for (const std::string& name : inputs) {
        if (!text.empty()) text += u'\n';
        text += DecodeText(ReadInput(name), name == "-" ? "standard input" : name, encoding, locale);
    }
    const bool blank = std::all_of(text.begin(), text.end(), [](char16_t c) { return text::IsBlank(c); });
    if (blank) Unreadable("nothing to say: the input is empty");
    return text;
}

}  // namespace say
