#pragma once

#include <vector>

#include "platform/automation/object.h"
#include "voice_catalogue.h"

/**
 * The voice collection that "GetVoices" returns, and its voice tokens.
 *
 * Collection members: "Count" (get, integer), "Item" (method, 0-based index,
 * returns a token). Token members: "GetDescription" (method, optional locale,
 * returns the voice's name).
 */
namespace speech {

class VoiceToken final : public automation::Object {
public:
    explicit VoiceToken(VoiceInfo voice);
    const VoiceInfo& Voice() const { return voice_; }

    const automation::TypeInfo& Type() const override;
    automation::Status Invoke(automation::MemberId id, automation::InvokeKind kind,
                              automation::DispatchParameters& parameters, automation::Variant* result) override;

private:
    VoiceInfo voice_;
};

class VoiceCollection final : public automation::Object {
public:
    explicit VoiceCollection(std::vector<VoiceInfo> voices);

    const automation::TypeInfo& Type() const override;
    automation::Status Invoke(automation::MemberId id, automation::InvokeKind kind,
                              automation::DispatchParameters& parameters, automation::Variant* result) override;

private:
    std::vector<VoiceInfo> voices_;
};

}  // namespace speech
