#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/synthesis/protocol.h"

/**
 * The installed voices, as the speech service offers them.
 */
namespace speech {

using VoiceLanguage = synthesis::VoiceLanguage;
using VoiceInfo = synthesis::VoiceInfo;

/**
 * The installed voices in the user's order (see OrderForLocale), as the
 * synthesis workers report them; asked once, waiting for the first worker.
 * Empty when speech synthesis is unavailable.
 */
const std::vector<VoiceInfo>& InstalledVoices();

/**
 * The user's locale name from LC_ALL, LC_MESSAGES or LANG, the first that is
 * set and not empty; "C" when none is.
 */
std::string UserLocale();

/**
 * Orders @p voices for a user of @p locale (e.g. "en_US.UTF-8"): the voice
 * that fits the locale's language first, then all others by name.
 *
 * Chinese locales take "Chinese (Mandarin, latin as English)", those of Hong
 * Kong and Macau and Cantonese ones "Chinese (Cantonese)". Otherwise the
 * fit is the voice listing the locale's "language-region" tag at the best
 * priority, else its language alone; "C", "POSIX" and languages no voice
 * speaks fall back to English ("en").
 */
std::vector<VoiceInfo> OrderForLocale(std::vector<VoiceInfo> voices, std::string_view locale);

}  // namespace speech
