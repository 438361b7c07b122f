#include "cli/voice_choice.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <numeric>

#include "platform/text/lower_case.h"

namespace say {

namespace {

// The names Chinese users call their languages by, and the voice each means: the one that reads its Han characters
// as Chinese and English words as English (the window's and tessavo-say's own choice for a Chinese user).
struct NamedLanguage {
    std::string_view voice;
    std::initializer_list<std::string_view> names;  // as LanguageTag writes codes
};
const NamedLanguage kChineseLanguages[] = {
    {"sit/cmn",
     {"zh", "zh-cn", "zh-sg", "zh-my", "zh-tw", "zh-hans", "zh-hant", "cmn", "zh-cmn", "普通话", "普通話", "中文",
      "汉语", "漢語", "国语", "國語", "华语", "華語"}},
    {"sit/yue", {"yue", "zh-hk", "zh-mo", "zh-yue", "粤语", "粵語", "广东话", "廣東話", "白话", "白話"}},
};

// The Chinese voices as their users call them, in Simplified and in Traditional characters.
struct ChineseVoiceName {
    std::string_view voice;
    const char* simplified;
    const char* traditional;
};
constexpr ChineseVoiceName kChineseVoiceNames[] = {
    {"sit/cmn", "普通话（拉丁字母读作英语）", "普通話（拉丁字母讀作英語）"},
    {"sit/cmn-Latn-pinyin", "普通话（拉丁字母读作拼音）", "普通話（拉丁字母讀作拼音）"},
    {"sit/yue", "粤语（拉丁字母读作英语）", "粵語（拉丁字母讀作英語）"},
    {"sit/yue-Latn-jyutping", "粤语（拉丁字母读作粤拼）", "粵語（拉丁字母讀作粵拼）"},
};

// "en_US" -> "en-us", as the voices list their codes.
std::string LanguageTag(std::string_view code) {
    std::string tag = text::LowerCase(code);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// How far @p wanted is from @p voice: nearest a description that begins
// with it, then one that contains it, then by the edits that make it the
// description or one of the codes.
std::size_t Distance(const speech::VoiceInfo& voice, const std::string& wanted) {
    const std::string name = text::LowerCase(voice.name);
    if (name.starts_with(wanted)) return 0;
    if (name.find(wanted) != std::string::npos) return 1;
    std::size_t best = EditDistance(name, wanted);
    for (const auto& language : voice.languages) best = std::min(best, EditDistance(language.tag, LanguageTag(wanted)));
    return 2 + best;
}

// The voice among @p voices that a Chinese user means by @p tag (a code or a name of the language); none.
std::optional<speech::VoiceInfo> ChineseVoiceNamed(const std::vector<speech::VoiceInfo>& voices,
                                                   const std::string& tag) {
    for (const NamedLanguage& language : kChineseLanguages) {
        if (std::find(language.names.begin(), language.names.end(), tag) == language.names.end()) continue;
        for (const auto& voice : voices)
            if (voice.identifier == language.voice) return voice;
    }
    return std::nullopt;
}

}  // namespace

std::string ShortName(const speech::VoiceInfo& voice) {
    return voice.identifier.substr(voice.identifier.find_last_of('/') + 1);
}

std::optional<speech::VoiceInfo> FindVoice(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted) {
    const std::string lower = text::LowerCase(wanted);
    for (const auto& voice : voices)
        if (text::LowerCase(voice.name) == lower || text::LowerCase(voice.identifier) == lower) return voice;
    const std::string tag = LanguageTag(wanted);
    if (auto chinese = ChineseVoiceNamed(voices, tag)) return chinese;
    // Among voices that list the code, the best priority; the order a user of that language sees breaks ties.
    std::optional<speech::VoiceInfo> found;
    int foundPriority = 0;
    for (const auto& voice : speech::OrderForLocale(voices, tag))
        for (const auto& language : voice.languages)
            if (language.tag == tag && (!found || language.priority < foundPriority)) {
                found = voice;
                foundPriority = language.priority;
            }
    if (found) return found;
    // Last, a short name ("slt"), where only one voice has it: a language code is never taken for one.
    const auto shortNamed = [&lower](const speech::VoiceInfo& voice) {
        return text::LowerCase(ShortName(voice)) == lower;
    };
    if (std::count_if(voices.begin(), voices.end(), shortNamed) == 1)
        return *std::find_if(voices.begin(), voices.end(), shortNamed);
    return std::nullopt;
}

std::string VoiceNameIn(const speech::VoiceInfo& voice, std::string_view locale) {
    const std::string user(locale.substr(0, locale.find_first_of(".@")));
    const icu::Locale reader(user.c_str());
    const bool traditional = std::string_view(reader.getCountry()) == "TW" ||
                             std::string_view(reader.getCountry()) == "HK" ||
                             std::string_view(reader.getCountry()) == "MO";
    for (const ChineseVoiceName& name : kChineseVoiceNames)
        if (voice.identifier == name.voice) return traditional ? name.traditional : name.simplified;
    if (voice.languages.empty()) return "";
    const auto first = std::min_element(voice.languages.begin(), voice.languages.end(),
                                        [](const auto& a, const auto& b) { return a.priority < b.priority; });
    // A private part of a tag (en-gb-x-rp) is no language CLDR knows.
    const std::string tag = first->tag.substr(0, first->tag.find("-x-"));
    icu::UnicodeString shown;
    icu::Locale(tag.c_str()).getDisplayName(reader, shown);
    std::string name;
    shown.toUTF8String(name);
    if (name == tag) return "";  // a language CLDR has no name for
    // flite's voices tell the speaker after the language: "English (America) — slt, female (flite)".
    const std::size_t speaker = voice.name.find(" \u2014 ");
    return speaker == std::string::npos ? name : name + voice.name.substr(speaker);
}

std::vector<std::string> NearestVoices(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted,
                                       std::size_t count) {
    const std::string lower = text::LowerCase(wanted);
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const auto& voice : voices) ranked.emplace_back(Distance(voice, lower), voice.name);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) names.push_back(ranked[i].second);
    return names;
}

std::optional<speech::VoiceInfo> VoiceForLanguage(const std::vector<speech::VoiceInfo>& voices, std::string_view tag) {
    for (std::string shorter = LanguageTag(tag); !shorter.empty();) {
        if (auto chinese = ChineseVoiceNamed(voices, shorter)) return chinese;
        for (const auto& voice : voices)
            for (const auto& language : voice.languages)
                if (language.tag == shorter) return FindVoice(voices, shorter);
        const std::size_t last = shorter.find_last_of('-');
        shorter.resize(last == std::string::npos ? 0 : last);
    }
    return std::nullopt;
}

}  // namespace say
