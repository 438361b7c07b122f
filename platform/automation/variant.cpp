/*
 * Stores a late-bound value in a std::variant and converts it between types. A reference is a
 * plain pointer to another Variant; Type and the accessors look through it with Value, so a
 * referred-to value reads like a direct one. ChangeType brings sources to a double with AsNumber
 * when the target is numeric, and for Booleans unless the text is a truth word, then rounds, tests
 * or stores that double. Text is made straight from the source's own type, and what cannot be
 * converted is reported as TypeMismatch.
 */
#include "variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "object.h"
#include "utf.h"

namespace automation {

// Copying a reference copies the pointer, and assigning to one replaces the pointer. To write to
// the target, assign through Value().
Variant::Variant() = default;
Variant::Variant(const Variant&) = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&&) noexcept = default;
Variant::~Variant() = default;

Variant Variant::Int32(std::int32_t value) {
    Variant v;
    v.value_ = value;
    return v;
}

Variant Variant::Double(double value) {
    Variant v;
    v.value_ = value;
    return v;
}

Variant Variant::Bool(bool value) {
    Variant v;
    // The wrapper keeps a Boolean a type of its own, so bool's implicit conversion to an integer
    // cannot turn it into a number.
    v.value_ = Boolean{value};
    return v;
}

Variant Variant::String(std::u16string value) {
    Variant v;
    v.value_ = std::move(value);
    return v;
}

Variant Variant::Object(Ref<automation::Object> value) {
    Variant v;
    v.value_ = std::move(value);
    return v;
}

// The pointer is stored as given and not owned: the target must be non-null and must outlive every
// use of this value.
Variant Variant::Reference(Variant* target) {
    Variant v;
    v.value_ = target;
    return v;
}

bool Variant::IsReference() const { return std::holds_alternative<Variant*>(value_); }

// Follows one step only. A reference to a reference gives the inner reference, which Type reports
// as Empty.
const Variant& Variant::Value() const { return IsReference() ? *std::get<Variant*>(value_) : *this; }

Variant& Variant::Value() { return IsReference() ? *std::get<Variant*>(value_) : *this; }

VarType Variant::Type() const {
    const Variant& v = Value();
    return std::visit(
        [](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
                return VarType::Int32;
            else if constexpr (std::is_same_v<T, double>)
                return VarType::Double;
            else if constexpr (std::is_same_v<T, Boolean>)
                return VarType::Bool;
            else if constexpr (std::is_same_v<T, std::u16string>)
                return VarType::String;
            else if constexpr (std::is_same_v<T, Ref<automation::Object>>)
                return VarType::Object;
            else
                return VarType::Empty;
        },
        v.value_);
}

// These accessors do not convert: std::get throws std::bad_variant_access when another type is
// held, so check Type or use ChangeType first.
std::int32_t Variant::AsInt32() const { return std::get<std::int32_t>(Value().value_); }
double Variant::AsDouble() const { return std::get<double>(Value().value_); }
bool Variant::AsBool() const { return std::get<Boolean>(Value().value_).value; }
const std::u16string& Variant::AsString() const { return std::get<std::u16string>(Value().value_); }
std::u16string Variant::TakeString() { return std::move(std::get<std::u16string>(Value().value_)); }

const Ref<Object>& Variant::AsObject() const { return std::get<Ref<automation::Object>>(Value().value_); }

namespace {

// Double to integer as automation rounds: half to even, overflow refused.
Status DoubleToInt32(double value, std::int32_t* out) {
    // NaN has to be caught here, because it compares false with both limits below and would reach
    // the cast, which is undefined for it.
    if (!std::isfinite(value)) return Status::TypeMismatch;
    const double rounded = std::nearbyint(value);  // default mode rounds half to even
    // The range is checked after rounding: 2147483647.4 becomes 2147483647 and passes, while
    // 2147483647.5 becomes 2147483648 and is refused.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return Status::TypeMismatch;
    *out = static_cast<std::int32_t>(rounded);
    return Status::Ok;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

Status TextToDouble(const std::u16string& text, double* out) {
    const std::string narrow = Utf16ToUtf8(text);
    std::string_view digits = Trim(narrow);
    // std::from_chars accepts a leading minus but not a leading plus, so the plus is dropped
    // first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return Status::TypeMismatch;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *out);
    // The whole text must be used up: "12abc" stops after 12 and is refused. By then out already
    // holds 12, so callers must not use it after a failure.
    if (error != std::errc() || end != digits.data() + digits.size()) return Status::TypeMismatch;
    return Status::Ok;
}

std::u16string DoubleToText(double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 gives "0.1".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Utf8ToUtf16(std::string_view(buffer, error == std::errc() ? end - buffer : 0));
}

// Reads any numeric-like source as a double; the first step of most conversions.
Status AsNumber(const Variant& source, double* out) {
    switch (source.Type()) {
    case VarType::Empty: *out = 0; return Status::Ok;
    case VarType::Int32: *out = source.AsInt32(); return Status::Ok;
    case VarType::Double: *out = source.AsDouble(); return Status::Ok;
    case VarType::Bool: *out = source.AsBool() ? -1 : 0; return Status::Ok;
    case VarType::String: return TextToDouble(source.AsString(), out);
    case VarType::Object: return Status::TypeMismatch;
    }
    return Status::TypeMismatch;
}

}  // namespace

// A result is complete before it is assigned, so out may be the source itself, and a failure
// leaves out unchanged. The result is a value even when the source is a reference.
Status ChangeType(const Variant& source, VarType to, Variant* out) {
    const Variant& value = source.Value();
    const VarType from = value.Type();
    if (from == to) {
        *out = value;
        return Status::Ok;
    }
    double number = 0;
    switch (to) {
    // Anything converts to Empty, objects included.
    case VarType::Empty: *out = Variant(); return Status::Ok;
    case VarType::Double:
        if (Status s = AsNumber(value, &number); !Succeeded(s)) return s;
        *out = Variant::Double(number);
        return Status::Ok;
    case VarType::Int32: {
        if (Status s = AsNumber(value, &number); !Succeeded(s)) return s;
        std::int32_t integer = 0;
        if (Status s = DoubleToInt32(number, &integer); !Succeeded(s)) return s;
        *out = Variant::Int32(integer);
        return Status::Ok;
    }
    case VarType::Bool:
        // The two words are tried before numbers, and without trimming. "true" gives true, "0"
        // gives false and " 2 " gives true, but " True " is neither word nor number and fails.
        if (from == VarType::String) {
            if (EqualIgnoringCase(value.AsString(), u"True")) return *out = Variant::Bool(true), Status::Ok;
            if (EqualIgnoringCase(value.AsString(), u"False")) return *out = Variant::Bool(false), Status::Ok;
        }
        if (Status s = AsNumber(value, &number); !Succeeded(s)) return s;
        *out = Variant::Bool(number != 0);
        return Status::Ok;
    case VarType::String:
        switch (from) {
        case VarType::Empty: *out = Variant::String(u""); return Status::Ok;
        case VarType::Int32: *out = Variant::String(Utf8ToUtf16(std::to_string(value.AsInt32()))); return Status::Ok;
        case VarType::Double: *out = Variant::String(DoubleToText(value.AsDouble())); return Status::Ok;
        case VarType::Bool: *out = Variant::String(value.AsBool() ? u"True" : u"False"); return Status::Ok;
        // Only an object gets here, as text to text was copied at the top.
        default: return Status::TypeMismatch;
        }
    case VarType::Object: return Status::TypeMismatch;
    }
    return Status::TypeMismatch;
}

}  // namespace automation
