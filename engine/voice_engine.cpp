#include "engine/voice_engine.h"

namespace {
constexpr std::string_view kVoiceClass = "SAPI.SpVoice";
}

VoiceEngine::VoiceEngine(const VoiceEngine& other) { voiceObject.Copy(other.voiceObject); }

VoiceEngine::~VoiceEngine() { voiceObject.Clear(); }

void VoiceEngine::Initialize() { voiceObject.Create(kVoiceClass); }

void VoiceEngine::ListVoices(TextList& list) {
    list.clear();
    const auto tokens = voiceObject.CallObject("GetVoices");
    const auto count = static_cast<std::int32_t>(tokens->ReadNumber("Count"));
    for (std::int32_t i = 0; i < count; ++i) {
        const auto token = tokens->ReadObject("Item", {i});
        list.push_back(token->CallText("GetDescription"));
    }
}

std::int32_t VoiceEngine::SelectVoice(std::string_view description) {
    const auto tokens = voiceObject.CallObject("GetVoices");
    const auto count = static_cast<std::int32_t>(tokens->ReadNumber("Count"));
    for (std::int32_t i = 0; i < count; ++i) {
        // std::string compares as unsigned bytes, with no case folding and no locale.
        if (tokens->ReadObject("Item", {i})->CallText("GetDescription") != description) continue;
        const auto token = tokens->ReadObject("Item", {i});
        voiceObject.WriteProperty("Voice", *token);
        return 1;
    }
    return 0;
}

void VoiceEngine::SetRate(std::int32_t rate) { voiceObject.WriteProperty("Rate", rate); }

void VoiceEngine::SetVolume(std::int32_t volume) { voiceObject.WriteProperty("Volume", volume); }

void VoiceEngine::ResetVoice() { voiceObject.Create(kVoiceClass); }

void VoiceEngine::ResumeSpeech() { voiceObject.CallBool("Resume"); }

void VoiceEngine::PauseSpeech() { voiceObject.CallBool("Pause"); }
