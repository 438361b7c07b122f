#pragma once

#include <string>
#include <string_view>

namespace say {

/**
 * @p message as a terminal may show it: its messages quote documents and
 * their names, whose bytes must not command the terminal. Control
 * characters (ESC, BEL, a line break, C1 controls), the invisible ones
 * that turn text around (U+202E) and bytes that begin no UTF-8 character
 * are written as escapes: \x1b, \u202e, \xff.
 */
std::string Shown(std::string_view message);

/** Writes "tessavo-say: " and @p message, as Shown, as a line of standard error. */
void WriteMessageLine(std::string_view message);

}  // namespace say
