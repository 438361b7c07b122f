/*
 * Answers automation callers from a snapshot copied in at construction, so newer values need a new
 * object. Type publishes the names with their ids, and Invoke selects by the same ids.
 */
#include "voice_status.h"
#include "member_table.h"

namespace speech {

namespace {
enum : MemberId { kRunningState = 1, kInputWordPosition, kInputWordLength };
}

const automation::TypeInfo& VoiceStatus::Type() const {
    // Built on the first call and shared by all instances.
    static const automation::TypeInfo type({
        {u"RunningState", kRunningState, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"InputWordPosition", kInputWordPosition, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"InputWordLength", kInputWordLength, InvokeKind::PropertyGet, {}, VarType::Int32},
    });
    return type;
}

// An unknown id leaves the result unwritten.
Status VoiceStatus::Invoke(MemberId id, InvokeKind, automation::DispatchParameters&, Variant* result) {
    switch (id) {
    case kRunningState: *result = Variant::Int32(snapshot_.runningState); return Status::Ok;
    case kInputWordPosition: *result = Variant::Int32(snapshot_.wordPosition); return Status::Ok;
    case kInputWordLength: *result = Variant::Int32(snapshot_.wordLength); return Status::Ok;
    default: return Status::UnknownName;
    }
}

}  // namespace speech
