#include "platform/process/log.h"

#include <errno.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace logging {

bool Enabled() {
    static const bool enabled = std::getenv("TESSAVO_DEBUG") != nullptr;
    return enabled;
}

namespace {
// One line, written at once, under the name the program was started by (tessavo, tessavo-say).
void WriteLine(const char* format, va_list arguments) {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line);
}
}  // namespace

void Note(const char* format, ...) {
    if (!Enabled()) return;
    va_list arguments;
    va_start(arguments, format);
    WriteLine(format, arguments);
    va_end(arguments);
}

void Tell(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    WriteLine(format, arguments);
    va_end(arguments);
}

}  // namespace logging
