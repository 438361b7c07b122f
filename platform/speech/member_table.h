#pragma once

// The automation runtime's names that the speech objects' member tables and
// Invoke functions are written in.
#include "platform/automation/object.h"

namespace speech {

using automation::InvokeKind;
using automation::MemberId;
using automation::Status;
using automation::Variant;
using automation::VarType;

}  // namespace speech
