#include "voice_catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/synthesis/synthesis_service.h"
#include "platform/text/lower_case.h"

namespace speech {

namespace {

// Chinese users get the voices that read their Han characters as Chinese
// (Mandarin's through the front end) and the English words among them
// (iPhone, WeChat, MP3) as English: Cantonese where Cantonese is spoken,
// Mandarin elsewhere. The voices that read Latin letters as pinyin or
// Jyutping stay for those who choose them.
constexpr std::string_view kMandarinVoiceIdentifier = "sit/cmn";
constexpr std::string_view kCantoneseVoiceIdentifier = "sit/yue";
constexpr std::string_view kFallbackLanguage = "en";

struct LocaleParts {
    std::string language;
    std::string region;
};

// "zh_CN.UTF-8@modifier" -> {"zh", "cn"}; "C" and "POSIX" have no language.
LocaleParts ParseLocale(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return {};
    const auto separator = locale.find_first_of("_-");
    if (separator == std::string_view::npos) return {text::LowerCase(locale), {}};
    return {text::LowerCase(locale.substr(0, separator)), text::LowerCase(locale.substr(separator + 1))};
}

// The voice listing @p tag with the best (lowest) priority; the earlier on a tie.
std::optional<std::size_t> BestForTag(const std::vector<VoiceInfo>& voices, const std::string& tag) {
    std::optional<std::size_t> best;
    int bestPriority = 0;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        for (const VoiceLanguage& language : voices[i].languages) {
            if (language.tag == tag && (!best || language.priority < bestPriority)) {
                best = i;
                bestPriority = language.priority;
            }
        }
    }
    return best;
}

std::optional<std::size_t> PreferredVoice(const std::vector<VoiceInfo>& voices, std::string_view locale) {
    const LocaleParts parts = ParseLocale(locale);
    if (parts.language == "zh" || parts.language == "yue") {
        const bool cantonese = parts.language == "yue" || parts.region == "hk" || parts.region == "mo";
        const std::string_view identifier = cantonese ? kCantoneseVoiceIdentifier : kMandarinVoiceIdentifier;
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (voices[i].identifier == identifier) return i;
    }
    std::vector<std::string> tags;
    if (!parts.language.empty() && !parts.region.empty()) tags.push_back(parts.language + "-" + parts.region);
    if (!parts.language.empty()) tags.push_back(parts.language);
    tags.emplace_back(kFallbackLanguage);
    for (const std::string& tag : tags)
        if (auto best = BestForTag(voices, tag)) return best;
    return std::nullopt;
}

}  // namespace

std::string UserLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "C";
}

std::vector<VoiceInfo> OrderForLocale(std::vector<VoiceInfo> voices, std::string_view locale) {
    const std::optional<std::size_t> preferred = PreferredVoice(voices, locale);
    std::vector<VoiceInfo> ordered;
    ordered.reserve(voices.size());
    if (preferred) {
        ordered.push_back(std::move(voices[*preferred]));
        voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(*preferred));
    }
    std::stable_sort(voices.begin(), voices.end(),
                     [](const VoiceInfo& a, const VoiceInfo& b) { return a.name < b.name; });
    std::move(voices.begin(), voices.end(), std::back_inserter(ordered));
    return ordered;
}

const std::vector<VoiceInfo>& InstalledVoices() {
    static const std::vector<VoiceInfo> voices = OrderForLocale(synthesis::TheSynthesis().Voices(), UserLocale());
    return voices;
}

}  // namespace speech
