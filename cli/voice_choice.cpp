#include "cli/voice_choice.h"

#include <algorithm>
#include <numeric>

#include "platform/text/lower_case.h"

namespace say {

namespace {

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

}  // namespace

std::string ShortName(const speech::VoiceInfo& voice) {
    return voice.identifier.substr(voice.identifier.find_last_of('/') + 1);
}

std::optional<speech::VoiceInfo> FindVoice(const std::vector<speech::VoiceInfo>& voices, std::string_view wanted) {
    const std::string lower = text::LowerCase(wanted);
    for (const auto& voice : voices)
        if (text::LowerCase(voice.name) == lower || text::LowerCase(voice.identifier) == lower) return voice;
    // Among voices that list the code, the best priority; the order a user of that language sees breaks ties.
    const std::string tag = LanguageTag(wanted);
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
        for (const auto& voice : voices)
            for (const auto& language : voice.languages)
                if (language.tag == shorter) return FindVoice(voices, shorter);
        const std::size_t last = shorter.find_last_of('-');
        shorter.resize(last == std::string::npos ? 0 : last);
    }
    return std::nullopt;
}

}  // namespace say
