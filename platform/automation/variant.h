#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "ref.h"
#include "status.h"

/**
 * Variant: the one value type of late-bound calls.
 *
 * It holds nothing, a 32-bit integer, a double, a Boolean (true counts as -1
 * where a number is wanted), a UTF-16 string, an object reference, or a
 * reference to another Variant (how by-reference parameters are passed).
 */
namespace automation {

class Object;

enum class VarType { Empty, Int32, Double, Bool, String, Object };

class Variant {
public:
    Variant();
    Variant(const Variant&);
    Variant(Variant&&) noexcept;
    Variant& operator=(const Variant&);
    Variant& operator=(Variant&&) noexcept;
    ~Variant();

    static Variant Int32(std::int32_t value);
    static Variant Double(double value);
    static Variant Bool(bool value);
    static Variant String(std::u16string value);
    static Variant Object(Ref<automation::Object> value);
    /** A by-reference value: the callee reads and may write @p target. */
    static Variant Reference(Variant* target);

    /** The type of the held value; for a reference, of the value referred to. */
    VarType Type() const;
    bool IsReference() const;

    /** The value itself: this Variant, or the one a reference points at. */
    const Variant& Value() const;
    Variant& Value();

    /* Accessors of the held value; each requires Type() to match. */
    std::int32_t AsInt32() const;
    double AsDouble() const;
    bool AsBool() const;
    const std::u16string& AsString() const;
    const Ref<automation::Object>& AsObject() const;

    /** Moves the held (or referred-to) text out, leaving an empty one: for texts too large to copy. */
    std::u16string TakeString();

private:
    struct Boolean {
        bool value;
    };
    std::variant<std::monostate, std::int32_t, double, Boolean, std::u16string, Ref<automation::Object>, Variant*>
        value_;
};

/**
 * Converts @p source to @p to, as automation's change-type does:
 * numbers convert to each other (doubles round half to even into integers),
 * to Booleans (nonzero is true) and to decimal text; text converts to numbers
 * when it reads as one, and to Booleans from "True"/"False" or a number;
 * Booleans give -1/0 and "True"/"False"; Empty gives 0, false or "".
 * Anything else, and an integer overflow, is a TypeMismatch.
 */
Status ChangeType(const Variant& source, VarType to, Variant* out);

}  // namespace automation

// Holding objects needs their complete type; object.h in turn needs Variant.
#include "object.h"
