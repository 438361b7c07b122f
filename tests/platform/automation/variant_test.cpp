/*
 * Checks ChangeType, which converts a variant to a given type, against a table of cases and once
 * through a reference. A row holds the source, the target type, the status due and the value due;
 * the loop converts each source into a fresh variant and, where success is due, passes it to
 * ExpectSameValue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/automation/variant.h"

using namespace automation;

namespace {

struct Conversion {
    const char* what;
    Variant source;
    VarType to;
    Status status;
    // Compared only when status is Ok; rows that must fail carry an empty variant here.
    Variant expected;
};

void ExpectSameValue(const Variant& actual, const Variant& expected, const char* what) {
    // A mismatch leaves this helper alone, so the table's loop goes on with the next row. It also
    // keeps the accessors below from reading a type the variant does not hold.
    ASSERT_EQ(actual.Type(), expected.Type()) << what;
    switch (expected.Type()) {
    case VarType::Int32: EXPECT_EQ(actual.AsInt32(), expected.AsInt32()) << what; break;
    case VarType::Double: EXPECT_DOUBLE_EQ(actual.AsDouble(), expected.AsDouble()) << what; break;
    case VarType::Bool: EXPECT_EQ(actual.AsBool(), expected.AsBool()) << what; break;
    case VarType::String: EXPECT_EQ(actual.AsString(), expected.AsString()) << what; break;
    // Empty and Object would be compared by type alone; no row expects a successful conversion to
    // either.
    default: break;
    }
}

TEST(ChangeTypeTest, ConvertsAsAutomationDoes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and the text +7.5 gives 8. 3e9 is
    // past the largest int32, 2147483647, and is refused, not clamped. Empty text is no number,
    // yet an empty variant converts to 0.
    const Conversion table[] = {
        {"int to double", Variant::Int32(-7), VarType::Double, Status::Ok, Variant::Double(-7)},
        {"double to int rounds half to even (2.5)", Variant::Double(2.5), VarType::Int32, Status::Ok,
         Variant::Int32(2)},
        {"double to int rounds half to even (3.5)", Variant::Double(3.5), VarType::Int32, Status::Ok,
         Variant::Int32(4)},
        {"double to int rounds -1.6", Variant::Double(-1.6), VarType::Int32, Status::Ok, Variant::Int32(-2)},
        {"double too large for int", Variant::Double(3e9), VarType::Int32, Status::TypeMismatch, Variant()},
        {"NaN to int", Variant::Double(nan), VarType::Int32, Status::TypeMismatch, Variant()},
        {"nonzero int to bool", Variant::Int32(2), VarType::Bool, Status::Ok, Variant::Bool(true)},
        {"zero double to bool", Variant::Double(0.0), VarType::Bool, Status::Ok, Variant::Bool(false)},
        {"true to int is -1", Variant::Bool(true), VarType::Int32, Status::Ok, Variant::Int32(-1)},
        {"false to double", Variant::Bool(false), VarType::Double, Status::Ok, Variant::Double(0)},
        {"int to text", Variant::Int32(-42), VarType::String, Status::Ok, Variant::String(u"-42")},
        {"double to text", Variant::Double(0.25), VarType::String, Status::Ok, Variant::String(u"0.25")},
        {"bool to text", Variant::Bool(true), VarType::String, Status::Ok, Variant::String(u"True")},
        {"text to double", Variant::String(u" 1.5 "), VarType::Double, Status::Ok, Variant::Double(1.5)},
        {"text to int rounds", Variant::String(u"+7.5"), VarType::Int32, Status::Ok, Variant::Int32(8)},
        {"words are no number", Variant::String(u"seven"), VarType::Int32, Status::TypeMismatch, Variant()},
        {"empty text is no number", Variant::String(u""), VarType::Double, Status::TypeMismatch, Variant()},
        {"text True to bool", Variant::String(u"tRUE"), VarType::Bool, Status::Ok, Variant::Bool(true)},
        {"text 0 to bool", Variant::String(u"0"), VarType::Bool, Status::Ok, Variant::Bool(false)},
        {"text maybe to bool", Variant::String(u"maybe"), VarType::Bool, Status::TypeMismatch, Variant()},
        {"empty to int", Variant(), VarType::Int32, Status::Ok, Variant::Int32(0)},
        {"empty to text", Variant(), VarType::String, Status::Ok, Variant::String(u"")},
        {"empty to object", Variant(), VarType::Object, Status::TypeMismatch, Variant()},
        {"number to object", Variant::Int32(1), VarType::Object, Status::TypeMismatch, Variant()},
        {"object to number", Variant::Object({}), VarType::Double, Status::TypeMismatch, Variant()},
    };
    for (const Conversion& row : table) {
        // Fresh for each row, so a value left by the row before cannot pass for this one's result.
        Variant out;
        EXPECT_EQ(ChangeType(row.source, row.to, &out), row.status) << row.what;
        if (row.status == Status::Ok) ExpectSameValue(out, row.expected, row.what);
    }
}

TEST(ChangeTypeTest, ReadsThroughAReference) {
    Variant target = Variant::Int32(5);
    const Variant reference = Variant::Reference(&target);
    EXPECT_TRUE(reference.IsReference());
    // Type reports the type of the variant referred to, so only IsReference tells the two apart.
    EXPECT_EQ(reference.Type(), VarType::Int32);
    Variant out;
    ASSERT_EQ(ChangeType(reference, VarType::String, &out), Status::Ok);
    // The result holds the converted value itself and no longer refers to target.
    EXPECT_FALSE(out.IsReference());
    EXPECT_EQ(out.AsString(), u"5");
}

}  // namespace
