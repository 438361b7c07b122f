#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "status.h"
#include "variant.h"

/**
 * Reference-counted automation objects with late-bound members.
 *
 * Every object publishes a TypeInfo: a table of its members with their ids,
 * invocation kinds, declared parameters and result types. Callers find a
 * member by name (letter case does not matter) and invoke it by id with a
 * DispatchParameters block, the arguments in reverse order as late-bound
 * automation passes them.
 */
namespace automation {

using MemberId = std::int32_t;

/** How a member is invoked. A property may have a get and a put entry under one id. */
enum class InvokeKind { Method, PropertyGet, PropertyPut, PropertyPutRef };

/** One declared parameter: its type, and whether it is passed by reference. */
struct ParameterInfo {
    VarType type;
    bool byReference = false;
};

/** One entry of a member table. */
struct MemberInfo {
    std::u16string name;
    MemberId id;
    InvokeKind kind;
    std::vector<ParameterInfo> parameters;
    VarType result = VarType::Empty;
};

/** The member table of a class; shared by all its objects. */
class TypeInfo {
public:
    explicit TypeInfo(std::vector<MemberInfo> members);

    /** The id of the member named @p name, compared without regard to letter case. */
    Status IdOfName(std::u16string_view name, MemberId* id) const;

    /** The entry for @p id invoked as @p kind, or nullptr when there is none. */
    const MemberInfo* Find(MemberId id, InvokeKind kind) const;

    /** Every entry for @p id, in table order. */
    std::vector<const MemberInfo*> Entries(MemberId id) const;

private:
    std::vector<MemberInfo> members_;
};

/**
 * Arguments of one invocation, last argument first. A property put names its
 * value as the one argument; the block holds exactly that one.
 */
struct DispatchParameters {
    std::span<Variant> reversedArguments;
};

/**
 * Base of every automation object.
 *
 * Objects are created with a reference count of one (held by the first Ref)
 * and destroyed as soon as the last reference is released.
 */
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void AddRef() noexcept { references_.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;

    /** The member table of this object's class. */
    virtual const TypeInfo& Type() const = 0;

    /**
     * Invokes member @p id as @p kind. The runtime has already checked the
     * entry exists, the argument count and converted every argument to its
     * declared type (see automation::Invoke); @p result receives the value.
     */
    virtual Status Invoke(MemberId id, InvokeKind kind, DispatchParameters& parameters, Variant* result) = 0;

    /** Puts a newly created object into its running state; Ok unless overridden. */
    virtual Status Run() { return Status::Ok; }

protected:
    virtual ~Object() = default;

private:
    std::atomic<std::int32_t> references_{1};
};

/**
 * Finds the entry of @p id for @p kind, checks the argument count against its
 * declaration, converts each argument to its declared type (by-reference
 * parameters must arrive as references) and calls Object::Invoke.
 */
Status Invoke(Object& object, MemberId id, InvokeKind kind, DispatchParameters& parameters, Variant* result);

}  // namespace automation
