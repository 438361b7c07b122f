#include "cli/translation.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/speech/voice_catalogue.h"

namespace say {

namespace {

constexpr char kDomain[] = "tessavo";

}  // namespace

void UseTheUsersLanguage() {
    // Only what words need: the numbers tessavo-say writes and reads stay as C writes them. Where the user's locale
    // is not installed (a minimal system, a container), their language is still known from its name: gettext takes
    // it from LANGUAGE under C.UTF-8.
    if (!std::setlocale(LC_CTYPE, "")) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (!std::setlocale(LC_MESSAGES, "")) {
        std::setlocale(LC_MESSAGES, "C.UTF-8");
        const std::string locale = speech::UserLocale();
        const std::string language = locale.substr(0, locale.find_first_of(".@"));
        const char* chosen = std::getenv("LANGUAGE");
        if (language != "C" && language != "POSIX" && (!chosen || !*chosen)) setenv("LANGUAGE", language.c_str(), 1);
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    bindtextdomain(kDomain, (program.parent_path() / ".." / "share" / "locale").lexically_normal().c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* T(const char* english) { return dgettext(kDomain, english); }

const char* TN(const char* singular, const char* plural, unsigned long count) {
    return dngettext(kDomain, singular, plural, count);
}

std::string Worded(std::string_view format, std::initializer_list<std::string_view> values) {
    const std::vector<std::string_view> given(values);
    std::string worded;
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size();) {
        const std::string_view rest = format.substr(at);
        std::size_t place = 0, length = 0;
        if (rest.starts_with("%s")) {
            place = next++;
            length = 2;
        } else if (rest.size() >= 4 && rest[0] == '%' && rest[1] >= '1' && rest[1] <= '9' &&
                   rest.substr(2, 2) == "$s") {
            place = static_cast<std::size_t>(rest[1] - '1');
            length = 4;
        }
        if (length == 0) {
            worded += format[at++];
            continue;
        }
        if (place < given.size()) worded += given[place];
        at += length;
    }
    return worded;
}

}  // namespace say
