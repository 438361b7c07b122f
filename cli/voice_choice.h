#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speech/voice_catalogue.h"

/**
 * Finding the voice a user names on the command line.
 */
namespace say {

/**
 * The voice among @p voices that @p wanted names, case aside: a voice's
 * description ("English (America)") or identifier; else a language code
 * ("en-us", "en_US", "zh"): the voice listing it at the best priority, on a
 * tie the one the user of that language is offered first. Nothing when none does.
 */
std::optional<speech::VoiceInfo> FindVoice(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted);

/** The descriptions of the (at most @p count) voices whose description or codes are nearest @p wanted, nearest first.
 */
std::vector<std::string> NearestVoices(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted,
                                       std::size_t count);

}  // namespace say
