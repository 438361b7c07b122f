#include "sp_voice.h"

#include <algorithm>

#include "synthesis_thread.h"
#include "voice_tokens.h"

namespace speech {

using automation::InvokeKind;
using automation::MemberId;
using automation::Status;
using automation::Variant;
using automation::VarType;

namespace {
enum : MemberId { kGetVoices = 1, kVoice, kRate, kVolume, kStatus, kPause, kResume };
}

const automation::TypeInfo& SpVoice::Type() const {
    static const automation::TypeInfo type({
        {u"GetVoices", kGetVoices, InvokeKind::Method, {}, VarType::Object},
        {u"Voice", kVoice, InvokeKind::PropertyGet, {}, VarType::Object},
        {u"Voice", kVoice, InvokeKind::PropertyPutRef, {{VarType::Object, true}}, VarType::Empty},
        {u"Rate", kRate, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"Rate", kRate, InvokeKind::PropertyPut, {{VarType::Int32}}, VarType::Empty},
        {u"Volume", kVolume, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"Volume", kVolume, InvokeKind::PropertyPut, {{VarType::Int32}}, VarType::Empty},
        {u"Status", kStatus, InvokeKind::PropertyGet, {}, VarType::Object},
        {u"Pause", kPause, InvokeKind::Method, {}, VarType::Empty},
        {u"Resume", kResume, InvokeKind::Method, {}, VarType::Empty},
    });
    return type;
}

std::optional<VoiceInfo> SpVoice::CurrentVoice() const {
    if (chosenVoice_) return chosenVoice_;
    const auto& voices = SynthesisThread::Instance().Voices();
    if (voices.empty()) return std::nullopt;
    return voices.front();
}

Status SpVoice::Invoke(MemberId id, InvokeKind kind, automation::DispatchParameters& parameters, Variant* result) {
    auto argument = [&]() -> const Variant& { return parameters.reversedArguments[0].Value(); };
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    if (put && parameters.reversedArguments.size() != 1) return Status::BadArgumentCount;
    switch (id) {
    case kGetVoices:
        *result = Variant::Object(automation::MakeRef<VoiceCollection>(SynthesisThread::Instance().Voices()));
        return Status::Ok;
    case kVoice:
        if (put) {
            auto* token = dynamic_cast<VoiceToken*>(argument().AsObject().get());
            if (!token) return Status::TypeMismatch;
            chosenVoice_ = token->Voice();
            return Status::Ok;
        }
        if (auto voice = CurrentVoice()) {
            *result = Variant::Object(automation::MakeRef<VoiceToken>(std::move(*voice)));
            return Status::Ok;
        }
        return Status::MemberFailed;
    case kRate:
        if (put) rate_ = std::clamp(argument().AsInt32(), kMinimumRate, kMaximumRate);
        else *result = Variant::Int32(rate_);
        return Status::Ok;
    case kVolume:
        if (put) volume_ = std::clamp(argument().AsInt32(), kMinimumVolume, kMaximumVolume);
        else *result = Variant::Int32(volume_);
        return Status::Ok;
    case kStatus:
        *result = Variant::Object(automation::MakeRef<VoiceStatus>(StatusSnapshot{}));
        return Status::Ok;
    case kPause:
        paused_ = true;
        return Status::Ok;
    case kResume:
        paused_ = false;
        return Status::Ok;
    default:
        return Status::UnknownName;
    }
}

}  // namespace speech
