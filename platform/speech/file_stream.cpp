/*
 * Exposes an audio format and a file stream as automation objects: a caller's member id is matched
 * to a case in Invoke, which checks the arguments and reads or changes the object. The stream
 * keeps a format object and, once Open succeeds, a writer shared with whoever speaks into the
 * file. Format has to be put before Open, which reads the type from it at that moment. Close,
 * Error and SkippedStretches then answer from the writer.
 */
#include "file_stream.h"

#include "platform/automation/utf.h"
#include "wave_format.h"
#include "member_table.h"

namespace speech {

namespace {
enum : MemberId { kType = 1 };
// Ids count only within one object's table, so kFormat may share the value 1 with kType.
enum : MemberId { kFormat = 1, kOpen, kClose, kSkippedStretches, kError };
constexpr std::int32_t kCreateForWrite = 3;

// A reason as the stream tells it: errno's number, or a negative one of the speech's own.
std::int32_t ErrorNumber(std::error_code error) {
    // The speech's own reasons are compared before value() is used, since the bare number no
    // longer tells which category it came from.
    if (!error) return 0;
    if (error == UnwrittenSpeech::NoVoice) return -1;
    if (error == UnwrittenSpeech::Unfinished) return -2;
    return error.value();
}
}  // namespace

const automation::TypeInfo& SpAudioFormat::Type() const {
    static const automation::TypeInfo type({
        {u"Type", kType, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"Type", kType, InvokeKind::PropertyPut, {{VarType::Int32}}, VarType::Empty},
    });
    return type;
}

Status SpAudioFormat::Invoke(MemberId id, InvokeKind kind, automation::DispatchParameters& parameters,
                             Variant* result) {
    if (id != kType) return Status::UnknownName;
    if (kind == InvokeKind::PropertyGet) return *result = Variant::Int32(type), Status::Ok;
    if (parameters.reversedArguments.size() != 1) return Status::BadArgumentCount;
    const std::int32_t wanted = parameters.reversedArguments[0].AsInt32();
    // Refusing unknown types here lets Open dereference the looked-up wave format without a check.
    if (!WaveFormatOfType(wanted)) return Status::MemberFailed;
    type = wanted;
    return Status::Ok;
}

const automation::TypeInfo& SpFileStream::Type() const {
    static const automation::TypeInfo type({
        {u"Format", kFormat, InvokeKind::PropertyGet, {}, VarType::Object},
        {u"Format", kFormat, InvokeKind::PropertyPutRef, {{VarType::Object, true}}, VarType::Empty},
        {u"Open", kOpen, InvokeKind::Method, {{VarType::String}, {VarType::Int32}, {VarType::Bool}}, VarType::Bool},
        {u"Close", kClose, InvokeKind::Method, {}, VarType::Bool},
        {u"SkippedStretches", kSkippedStretches, InvokeKind::PropertyGet, {}, VarType::Int32},
        {u"Error", kError, InvokeKind::PropertyGet, {}, VarType::Int32},
    });
    return type;
}

Status SpFileStream::Invoke(MemberId id, InvokeKind kind, automation::DispatchParameters& parameters, Variant* result) {
    auto& arguments = parameters.reversedArguments;  // last first
    switch (id) {
    case kFormat:
        if (kind == InvokeKind::PropertyGet) return *result = Variant::Object(format_), Status::Ok;
        if (arguments.size() != 1) return Status::BadArgumentCount;
        // A null object fails this cast too. Open's static_cast relies on nothing else ever being
        // stored in format_.
        if (!dynamic_cast<SpAudioFormat*>(arguments[0].AsObject().get())) return Status::TypeMismatch;
        format_ = arguments[0].AsObject();
        return Status::Ok;
    case kOpen: {
        if (arguments.empty()) return Status::BadArgumentCount;
        const std::u16string& name = arguments.back().AsString();
        // Open(name, 3, false) arrives as [false, 3, name]: back() is the name and index 3 - 2 = 1
        // the mode. With the name alone the mode is 0, which is refused below.
        const std::int32_t mode = arguments.size() > 1 ? arguments[arguments.size() - 2].AsInt32() : 0;
        // The writer is never reset, so a stream opens one file in its life, even after Close;
        // after a failed Create, Open may be tried again.
        if (writer_ || mode != kCreateForWrite || name.empty()) return Status::MemberFailed;
        const auto* format = static_cast<SpAudioFormat*>(format_.get());
        writer_ = SoundFileWriter::Create(automation::Utf16ToUtf8(name), *WaveFormatOfType(format ? format->type : 0),
                                          SoundFileKind::Wav, &openError_);
        if (!writer_) return Status::MemberFailed;
        *result = Variant::Bool(true);
        return Status::Ok;
    }
    case kSkippedStretches: *result = Variant::Int32(writer_ ? writer_->SkippedStretches() : 0); return Status::Ok;
    // The writer is kept after finishing, so that Error and SkippedStretches can still be asked.
    case kClose: *result = Variant::Bool(writer_ && writer_->Finish()); return Status::Ok;
    case kError: *result = Variant::Int32(ErrorNumber(writer_ ? writer_->Error() : openError_)); return Status::Ok;
    default: return Status::UnknownName;
    }
}

}  // namespace speech
