/*
 * Presents a list of voices to automation callers as a collection that hands out tokens. Item
 * wraps a copy of the chosen voice in a token, so the token does not depend on the collection's
 * lifetime. Each class pairs a type table with an Invoke that goes by the same ids.
 */
#include "voice_tokens.h"

#include "platform/automation/utf.h"
#include "member_table.h"

namespace speech {

namespace {
// Ids need to be distinct only within one type, so both types can use 1.
enum : MemberId { kGetDescription = 1, kCount = 1, kItem = 2 };
}

VoiceToken::VoiceToken(VoiceInfo voice) : voice_(std::move(voice)) {}

const automation::TypeInfo& VoiceToken::Type() const {
    static const automation::TypeInfo type({
        {u"GetDescription", kGetDescription, InvokeKind::Method, {{VarType::Int32}}, VarType::String},
    });
    return type;
}

// The argument is ignored: the name is the same for any locale.
Status VoiceToken::Invoke(MemberId id, InvokeKind, automation::DispatchParameters&, Variant* result) {
    if (id != kGetDescription) return Status::UnknownName;
    *result = Variant::String(automation::Utf8ToUtf16(voice_.name));
    return Status::Ok;
}

VoiceCollection::VoiceCollection(std::vector<VoiceInfo> voices) : voices_(std::move(voices)) {}

const automation::TypeInfo& VoiceCollection::Type() const {
    static const automation::TypeInfo type({
        {u"Count", kCount, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"Item", kItem, InvokeKind::Method, {{VarType::Int32}}, VarType::Object},
    });
    return type;
}

Status VoiceCollection::Invoke(MemberId id, InvokeKind, automation::DispatchParameters& parameters, Variant* result) {
    switch (id) {
    case kCount: *result = Variant::Int32(static_cast<std::int32_t>(voices_.size())); return Status::Ok;
    case kItem: {
        // Checked first, since the next line reads element 0.
        if (parameters.reversedArguments.size() != 1) return Status::BadArgumentCount;
        const std::int32_t index = parameters.reversedArguments[0].AsInt32();
        // With three voices, 0 to 2 pass; -1 and 3 fail.
        if (index < 0 || static_cast<std::size_t>(index) >= voices_.size()) return Status::MemberFailed;
        *result = Variant::Object(automation::MakeRef<VoiceToken>(voices_[index]));
        return Status::Ok;
    }
    default: return Status::UnknownName;
    }
}

}  // namespace speech
