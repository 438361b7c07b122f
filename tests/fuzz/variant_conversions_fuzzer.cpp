// Fuzzes the automation runtime's value conversions: any value, converted to
// any type, must convert without a crash, and what converts must keep its
// meaning: texts cross UTF-8 and UTF-16 losslessly once they are valid, and
// numbers survive the trip through text.
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/automation/utf.h"
#include "platform/automation/variant.h"

using namespace automation;

namespace {

constexpr VarType kTypes[] = {VarType::Empty, VarType::Int32,  VarType::Double,
                              VarType::Bool,  VarType::String, VarType::Object};

// The first byte picks the source type, the second the target; the rest is the value.
Variant SourceFrom(std::uint8_t kind, const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::int32_t integer = 0;
    double number = 0;
    std::memcpy(&integer, data, std::min(size, sizeof integer));
    std::memcpy(&number, data, std::min(size, sizeof number));
    switch (kind % 6) {
    case 1: return Variant::Int32(integer);
    case 2: return Variant::Double(number);
    case 3: return Variant::Bool(size > 0 && data[0] & 1);
    case 4: return Variant::String(Utf8ToUtf16(bytes));
    case 5: return Variant::Object({});
    default: return Variant();
    }
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const Variant source = SourceFrom(data[0], data + 2, size - 2);
    Variant slot = source;
    const Variant reference = Variant::Reference(&slot);
    const VarType target = kTypes[data[1] % 6];

    Variant converted, viaReference;
    const Status status = ChangeType(source, target, &converted);
    Check(ChangeType(reference, target, &viaReference) == status);
    if (Succeeded(status)) Check(converted.Type() == target);

    // Text: after one pass through UTF-16 any bytes are valid UTF-8, and stay as they are.
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string once = Utf16ToUtf8(Utf8ToUtf16(bytes));
    Check(Utf16ToUtf8(Utf8ToUtf16(once)) == once);

    // Numbers: an integer or a finite double read back from its text is the same number.
    if (source.Type() == VarType::Int32 || (source.Type() == VarType::Double && std::isfinite(source.AsDouble()))) {
        Variant text, back;
        Check(Succeeded(ChangeType(source, VarType::String, &text)));
        Check(Succeeded(ChangeType(text, source.Type(), &back)));
        if (source.Type() == VarType::Int32)
            Check(back.AsInt32() == source.AsInt32());
        else
            Check(back.AsDouble() == source.AsDouble());
    }
    return 0;
}
