#pragma once

#include <optional>

#include "platform/automation/object.h"
#include "voice_settings.h"
#include "voice_status.h"

/**
 * "SAPI.SpVoice": a voice that speaks with one of the installed voices.
 *
 * Members:
 *   "GetVoices"   method, returns the voice collection (see voice_tokens.h)
 *   "Voice"       get: the current voice's token; put by reference: a token
 *   "Rate"        get / put, integer -10..10 (values beyond are clamped)
 *   "Volume"      get / put, integer 0..100 (values beyond are clamped)
 *   "Status"      get, a status snapshot (see voice_status.h)
 *   "Pause"       method: holds the voice's output
 *   "Resume"      method: continues it from where it was held
 *
 * A new voice speaks with the first installed voice in the user's order, at
 * rate 0 and volume 100.
 */
namespace speech {

class SpVoice final : public automation::Object {
public:
    SpVoice() = default;

    const automation::TypeInfo& Type() const override;
    automation::Status Invoke(automation::MemberId id, automation::InvokeKind kind,
                              automation::DispatchParameters& parameters, automation::Variant* result) override;

private:
    /** The voice in use; the first installed one until a token is put. */
    std::optional<VoiceInfo> CurrentVoice() const;

    std::optional<VoiceInfo> chosenVoice_;
    int rate_ = 0;
    int volume_ = kMaximumVolume;
    bool paused_ = false;
};

}  // namespace speech
