#pragma once

#include <cstdint>

#include "platform/automation/object.h"

/**
 * A snapshot of a voice's state, as "Status" hands it out.
 *
 * Members (all property gets, integers): "RunningState" (1 when the voice is
 * done, 2 while it speaks or is paused), "InputWordPosition" and
 * "InputWordLength" (the word being heard, 0-based, in UTF-16 code units of
 * the spoken text).
 */
namespace speech {

enum RunningState : std::int32_t { kRunningStateDone = 1, kRunningStateSpeaking = 2 };

struct StatusSnapshot {
    std::int32_t runningState = kRunningStateDone;
    std::int32_t wordPosition = 0;
    std::int32_t wordLength = 0;
};

class VoiceStatus final : public automation::Object {
public:
    explicit VoiceStatus(StatusSnapshot snapshot) : snapshot_(snapshot) {}

    const automation::TypeInfo& Type() const override;
    automation::Status Invoke(automation::MemberId id, automation::InvokeKind kind,
                              automation::DispatchParameters& parameters, automation::Variant* result) override;

private:
    StatusSnapshot snapshot_;
};

}  // namespace speech
