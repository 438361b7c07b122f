#pragma once

// Late-bound calls on runtime objects from tests, the way a caller of the
// automation runtime makes them, with results as plain values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/object.h"
#include "platform/automation/utf.h"

namespace late_bound {

/** Invokes @p name as @p kind with @p reversed arguments (last first). */
inline automation::Status Call(automation::Object& object, const char16_t* name, automation::InvokeKind kind,
                               std::vector<automation::Variant> reversed = {}, automation::Variant* result = nullptr) {
    automation::MemberId id = 0;
    if (automation::Status s = object.Type().IdOfName(name, &id); !automation::Succeeded(s)) return s;
    automation::DispatchParameters parameters{reversed};
    automation::Variant ignored;
    return automation::Invoke(object, id, kind, parameters, result ? result : &ignored);
}

/** Reads or calls @p name for an object result; an empty Ref (and a test failure) when that fails. */
inline automation::Ref<automation::Object> Object(automation::Object& object, const char16_t* name,
                                                  std::vector<automation::Variant> reversed = {},
                                                  automation::InvokeKind kind = automation::InvokeKind::PropertyGet) {
    automation::Variant result;
    EXPECT_EQ(Call(object, name, kind, std::move(reversed), &result), automation::Status::Ok)
        << automation::Utf16ToUtf8(name);
    return result.Type() == automation::VarType::Object ? result.AsObject() : automation::Ref<automation::Object>();
}

/** Reads integer property @p name. */
inline std::int32_t Number(automation::Object& object, const char16_t* name) {
    automation::Variant result;
    EXPECT_EQ(Call(object, name, automation::InvokeKind::PropertyGet, {}, &result), automation::Status::Ok)
        << automation::Utf16ToUtf8(name);
    return result.Type() == automation::VarType::Int32 ? result.AsInt32() : 0;
}

/** A voice token's description. */
inline std::string Description(automation::Object& token) {
    automation::Variant result;
    EXPECT_EQ(Call(token, u"GetDescription", automation::InvokeKind::Method, {}, &result), automation::Status::Ok);
    return result.Type() == automation::VarType::String ? automation::Utf16ToUtf8(result.AsString()) : "";
}

}  // namespace late_bound
