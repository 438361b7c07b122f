#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/automation/object.h"
#include "platform/automation/ref.h"

/**
 * AutomationObject: a holder of at most one automation object, with creation
 * by programmatic identifier and late-bound calls by member name.
 *
 * A call looks the member up by name, invokes it with the kind its member
 * table declares (method, property get, put, or put by reference), passes
 * object arguments by reference where the member declares them so, and
 * converts the result to the kind asked for. Any failure on that road (an
 * empty holder, an unknown member, too many arguments, a conversion, the
 * member itself) gives the zero value of that kind: 0.0, 0, "", or a new
 * empty holder. Nothing is thrown.
 *
 * Texts are UTF-8 and cross into the runtime as UTF-16.
 */
class AutomationObject;

/**
 * One argument of a late-bound call: a text, a 32-bit integer, a Boolean, a
 * double or an object. It refers to the caller's value, which must outlive
 * the call (texts can be megabytes long and are not copied).
 */
class CallArgument {
public:
    CallArgument(std::string_view text) : value_(text) {}
    CallArgument(const std::string& text) : value_(std::string_view(text)) {}
    CallArgument(const char* text) : value_(std::string_view(text ? text : "")) {}
    CallArgument(std::int32_t number) : value_(number) {}
    CallArgument(bool flag) : value_(flag) {}
    CallArgument(double number) : value_(number) {}
    CallArgument(const AutomationObject& object) : value_(&object) {}

    /** The argument as the runtime passes it. */
    automation::Variant ToVariant() const;

private:
    std::variant<std::string_view, std::int32_t, bool, double, const AutomationObject*> value_;
};

using CallArguments = std::initializer_list<CallArgument>;

class AutomationObject {
public:
    AutomationObject() = default;
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    /**
     * Creates an object of class @p progId and holds it in place of the old
     * one: 1. On any failure the holder keeps what it held (an older object
     * stays alive and keeps working): 0.
     */
    std::int32_t Create(std::string_view progId);

    /** Releases the held object; the holder is empty. */
    void Clear();

    /** Holds the same object as @p other, with one more reference. */
    void Copy(const AutomationObject& other);

    /** Reads property @p member as a double. */
    double ReadNumber(std::string_view member) const;

    /** Reads property @p member, or calls it where it is a method; the result is an object. */
    std::unique_ptr<AutomationObject> ReadObject(std::string_view member, CallArguments arguments = {}) const;

    /** Calls method @p member; the result as a text. */
    std::string CallText(std::string_view member, CallArguments arguments = {}) const;

    /** Calls method @p member; the result as a Boolean: 1 for any nonzero value, else 0. */
    std::int32_t CallBool(std::string_view member, CallArguments arguments = {}) const;

    /** Calls method @p member; the result is an object. */
    std::unique_ptr<AutomationObject> CallObject(std::string_view member, CallArguments arguments = {}) const;

    /** Writes property @p member (by reference where it takes an object): 1 when the write succeeded. */
    std::int32_t WriteProperty(std::string_view member, const CallArgument& value) const;

    bool IsEmpty() const { return !object_; }

    /** The held object, for passing it on as an argument. */
    const automation::Ref<automation::Object>& Held() const { return object_; }

private:
    enum class Access { Read, Write };
    automation::Status Invoke(std::string_view member, Access access, CallArguments arguments,
                              automation::Variant* result) const;
    std::unique_ptr<AutomationObject> ResultObject(std::string_view member, CallArguments arguments) const;

    automation::Ref<automation::Object> object_;
};
