#include "platform/process/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace logging {

bool Enabled() {
    static const bool enabled = std::getenv("TESSAVO_DEBUG") != nullptr;
    return enabled;
}

void Note(const char* format, ...) {
    if (!Enabled()) return;
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "tessavo: %s\n", line);
}

}  // namespace logging
