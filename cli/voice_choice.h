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
 * description ("English (America)") or identifier; else the name or code a
 * Chinese user gives their language ("普通话", "zh-CN", "zh_TW", "粤语",
 * "yue", "zh-HK"): the voice a Chinese user of it is offered first; else a
 * language code ("en-us", "en_US"): the voice listing it at the best
 * priority, on a tie the one the user of that language is offered first;
 * else a short name that only one voice has ("slt", "rms"). Nothing when
 * none does.
 */
std::optional<speech::VoiceInfo> FindVoice(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted);

/**
 * The voice for a document in the language @p tag, as documents declare
 * theirs ("zh-CN", "en-GB", "zh-Hans-CN", "zh-HK"): the voice for the whole
 * tag, else for the tag without its last part, and so on ("zh"). Nothing
 * when no voice speaks the language.
 */
std::optional<speech::VoiceInfo> VoiceForLanguage(const std::vector<speech::VoiceInfo>& voices, std::string_view tag);

/**
 * What a user of @p locale (a Chinese one: "zh_CN.UTF-8") calls @p voice,
 * in their own script: its language's name as CLDR gives it through ICU
 * (英语（美国）), our own for the Chinese voices (普通话（拉丁字母读作英语）);
 * empty where neither knows the language.
 */
std::string VoiceNameIn(const speech::VoiceInfo& voice, std::string_view locale);

/** The descriptions of the (at most @p count) voices whose description or codes are nearest @p wanted, nearest first.
 */
std::vector<std::string> NearestVoices(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted,
                                       std::size_t count);

}  // namespace say
