/*
 * Looks members up in a class's table and checks a call against its declaration before the object
 * sees it. Callers turn a name into an id, then invoke that id with a kind; the pair selects the
 * entry whose parameters govern the argument checks.
 */
#include "object.h"

#include "utf.h"

namespace automation {

TypeInfo::TypeInfo(std::vector<MemberInfo> members) : members_(std::move(members)) {}

Status TypeInfo::IdOfName(std::u16string_view name, MemberId* id) const {
    for (const MemberInfo& member : members_) {
        if (EqualIgnoringCase(member.name, name)) {
            *id = member.id;
            return Status::Ok;
        }
    }
    return Status::UnknownName;
}

const MemberInfo* TypeInfo::Find(MemberId id, InvokeKind kind) const {
    for (const MemberInfo& member : members_)
        if (member.id == id && member.kind == kind) return &member;
    return nullptr;
}

std::vector<const MemberInfo*> TypeInfo::Entries(MemberId id) const {
    std::vector<const MemberInfo*> entries;
    for (const MemberInfo& member : members_)
        if (member.id == id) entries.push_back(&member);
    return entries;
}

void Object::Release() noexcept {
    // The releasing thread that drops the count from 1 to 0 deletes; acquire-release ordering
    // makes the other threads' earlier writes visible to the destructor.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Status Invoke(Object& object, MemberId id, InvokeKind kind, DispatchParameters& parameters, Variant* result) {
    const MemberInfo* member = object.Type().Find(id, kind);
    if (!member) return Status::UnknownName;
    auto& arguments = parameters.reversedArguments;
    if (arguments.size() > member->parameters.size()) return Status::BadArgumentCount;
    // Arguments arrive last first: declared parameter i is at the mirrored place.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const ParameterInfo& declared = member->parameters[i];
        Variant& argument = arguments[arguments.size() - 1 - i];
        if (declared.byReference) {
            // A reference is not converted, because the member works on the caller's own variable;
            // its type must match exactly.
            if (!argument.IsReference() || argument.Type() != declared.type) return Status::TypeMismatch;
            continue;
        }
        if (!argument.IsReference() && argument.Type() == declared.type) continue;
        Variant converted;
        // Conversion goes into a separate Variant, so a failure leaves this argument as it was,
        // though earlier ones may already be converted.
        if (Status s = ChangeType(argument, declared.type, &converted); !Succeeded(s)) return s;
        argument = std::move(converted);
    }
    // Gives the member a place for its result even when the caller passes null.
    Variant ignored;
    return object.Invoke(id, kind, parameters, result ? result : &ignored);
}

}  // namespace automation
