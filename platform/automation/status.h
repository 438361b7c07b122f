#pragma once

/**
 * Outcome of every call into the automation runtime.
 *
 * Nothing is ever thrown across the runtime's boundary: a call that cannot do
 * what it was asked reports one of these codes instead.
 */
namespace automation {

enum class Status {
    Ok,
    NotInitialized,     /**< the runtime is not up (see automation::Initialize) */
    ClassNotRegistered, /**< no class under that programmatic identifier */
    CreationFailed,     /**< the class's factory or its start-up failed */
    UnknownName,        /**< the object has no member of that name and kind */
    BadArgumentCount,   /**< more arguments than the member declares */
    TypeMismatch,       /**< a value cannot be converted to the type asked for */
    MemberFailed,       /**< the member ran and reported a failure of its own */
};

inline bool Succeeded(Status status) { return status == Status::Ok; }

}  // namespace automation
