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

/** A voice's short name, as --list-voices shows it: its identifier's last part ("slt" for "flite/slt"). */
std::string ShortName(const speech::VoiceInfo& voice);

/**
 * The voice among @p voices that @p wanted names, case aside: a voice's
 * description ("English (America)") or identifier; else a language code
 * ("en-us", "en_US", "zh"): the voice listing it at the best priority, on a
 * tie the one the user of that language is offered first; else a short name that
 * only one voice has ("slt", "rms"). Nothing when none does.
 */
std::optional<speech::VoiceInfo> FindVoice(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted);

/**
 * The voice for a document in the language @p tag, as documents declare
 * theirs ("zh-CN", "en-GB", "zh-Hans-CN"): the voice for the whole tag,
 * else for the tag without its last part, and so on ("zh"). Nothing when
 * no voice speaks the language.
 */
std::optional<speech::VoiceInfo> VoiceForLanguage(const std::vector<speech::VoiceInfo>& voices, std::string_view tag);

/** The descriptions of the (at most @p count) voices whose description or codes are nearest @p wanted, nearest first.
 */
std::vector<std::string> NearestVoices(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted,
                                       std::size_t count);

}  // namespace say
