/*
 * Turns calls by member name into runtime invocations on the one object a holder keeps. Typed
 * reads, calls and writes go through the private Invoke, which finds the member's id, picks a
 * table entry for reading or writing, lays the arguments out in reverse and hands them to the
 * runtime; the typed method then interprets the Variant that comes back. Failure statuses stop at
 * this layer: callers see a zero value or an empty holder, so object calls can be chained without
 * null checks.
 */
#include "engine/automation_object.h"

#include <vector>

#include "platform/automation/registry.h"
#include "platform/automation/utf.h"

using automation::InvokeKind;
using automation::Status;
using automation::Variant;
using automation::VarType;

// The alternative held in value_ decides the Variant's type. The last branch is the object
// pointer, so an argument made from an empty holder passes on an empty reference.
automation::Variant CallArgument::ToVariant() const {
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string_view>)
                return Variant::String(automation::Utf8ToUtf16(value));
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return Variant::Int32(value);
            else if constexpr (std::is_same_v<T, bool>)
                return Variant::Bool(value);
            else if constexpr (std::is_same_v<T, double>)
                return Variant::Double(value);
            else
                return Variant::Object(value->Held());
        },
        value_);
}

std::int32_t AutomationObject::Create(std::string_view progId) {
    // The new object goes into a local first, so a failed creation leaves object_ untouched; on
    // success the assignment releases the old object.
    automation::Ref<automation::Object> created;
    if (!automation::Succeeded(automation::CreateObject(automation::Utf8ToUtf16(progId), &created))) return 0;
    object_ = std::move(created);
    return 1;
}

void AutomationObject::Clear() { object_.reset(); }

// Ref's assignment takes its copy before letting go of the old object, so copying a holder onto
// itself keeps the object alive.
void AutomationObject::Copy(const AutomationObject& other) { object_ = other.object_; }

namespace {

// The member table entry that a read or a write of @p id takes.
const automation::MemberInfo* EntryFor(const automation::TypeInfo& type, automation::MemberId id, bool write) {
    for (const automation::MemberInfo* entry : type.Entries(id)) {
        // A method counts as a read: Read takes the first Method or PropertyGet entry in table
        // order, Write the first put of either kind.
        const bool isWrite = entry->kind == InvokeKind::PropertyPut || entry->kind == InvokeKind::PropertyPutRef;
        if (isWrite == write) return entry;
    }
    return nullptr;
}

}  // namespace

Status AutomationObject::Invoke(std::string_view member, Access access, CallArguments arguments,
                                Variant* result) const {
    if (!object_) return Status::MemberFailed;
    automation::MemberId id = 0;
    if (Status s = object_->Type().IdOfName(automation::Utf8ToUtf16(member), &id); !automation::Succeeded(s)) return s;
    const automation::MemberInfo* entry = EntryFor(object_->Type(), id, access == Access::Write);
    if (!entry) return Status::UnknownName;
    // This check also keeps parameters[i] below within bounds; fewer arguments than declared are
    // let through to the runtime.
    if (arguments.size() > entry->parameters.size()) return Status::BadArgumentCount;

    // Values stay put in `values`; what is passed is each value or, where the
    // member declares a pointer, a reference to it. The runtime wants the
    // last argument first.
    std::vector<Variant> values;
    values.reserve(arguments.size());
    for (const CallArgument& argument : arguments) values.push_back(argument.ToVariant());
    std::vector<Variant> passed(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // With three arguments, values[0] lands in passed[2] and values[2] in passed[0].
        Variant& slot = passed[values.size() - 1 - i];
        // A by-value argument is moved out, while a by-reference one has to stay in values,
        // because passed then only points at it. So values must not grow from here on and must
        // outlive the invocation.
        slot = entry->parameters[i].byReference ? Variant::Reference(&values[i]) : std::move(values[i]);
    }
    automation::DispatchParameters parameters{passed};
    return automation::Invoke(*object_, id, entry->kind, parameters, result);
}

double AutomationObject::ReadNumber(std::string_view member) const {
    Variant result, number;
    if (!automation::Succeeded(Invoke(member, Access::Read, {}, &result))) return 0.0;
    if (!automation::Succeeded(automation::ChangeType(result, VarType::Double, &number))) return 0.0;
    return number.AsDouble();
}

std::unique_ptr<AutomationObject> AutomationObject::ResultObject(std::string_view member,
                                                                 CallArguments arguments) const {
    auto holder = std::make_unique<AutomationObject>();
    Variant result;
    // A result of another type leaves the holder empty; unlike CallText, nothing is converted
    // here. The returned pointer itself is not null.
    if (automation::Succeeded(Invoke(member, Access::Read, arguments, &result)) && result.Type() == VarType::Object)
        holder->object_ = result.AsObject();
    return holder;
}

std::unique_ptr<AutomationObject> AutomationObject::ReadObject(std::string_view member, CallArguments arguments) const {
    return ResultObject(member, arguments);
}

std::unique_ptr<AutomationObject> AutomationObject::CallObject(std::string_view member, CallArguments arguments) const {
    return ResultObject(member, arguments);
}

std::string AutomationObject::CallText(std::string_view member, CallArguments arguments) const {
    Variant result, text;
    if (!automation::Succeeded(Invoke(member, Access::Read, arguments, &result))) return {};
    if (!automation::Succeeded(automation::ChangeType(result, VarType::String, &text))) return {};
    return automation::Utf16ToUtf8(text.AsString());
}

std::int32_t AutomationObject::CallBool(std::string_view member, CallArguments arguments) const {
    Variant result, flag;
    if (!automation::Succeeded(Invoke(member, Access::Read, arguments, &result))) return 0;
    if (!automation::Succeeded(automation::ChangeType(result, VarType::Bool, &flag))) return 0;
    return flag.AsBool() ? 1 : 0;
}

std::int32_t AutomationObject::WriteProperty(std::string_view member, const CallArgument& value) const {
    Variant ignored;
    return automation::Succeeded(Invoke(member, Access::Write, {value}, &ignored)) ? 1 : 0;
}
