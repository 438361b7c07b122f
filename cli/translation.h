#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

/**
 * tessavo-say's own words in the user's language: its messages and help are
 * written here in English and looked up, through GNU gettext, in the
 * project's catalogues (po/, which the build compiles into
 * share/locale/<language>/LC_MESSAGES/tessavo.mo beside the programs):
 * Chinese under a Chinese locale. What the system says (strerror) follows
 * the same locale.
 */
namespace say {

/** Takes the user's locale for messages and characters, and the catalogues beside the program; once, at start. */
void UseTheUsersLanguage();

/** @p english in the user's language. */
const char* T(const char* english);

/** @p singular or @p plural as @p count asks, in the user's language. */
const char* TN(const char* singular, const char* plural, unsigned long count);

/**
 * @p format with its places for values filled: "%s" takes the next of
 * @p values, "%2$s" the second (a language may need them in another order).
 */
std::string Worded(std::string_view format, std::initializer_list<std::string_view> values);

}  // namespace say
