/*
 * Maps each status code to a fixed English phrase; the switch has no default, so a value outside
 * the enumeration reaches the last return and the result is never null.
 */
#include "status.h"

namespace automation {

const char* StatusName(Status status) {
    switch (status) {
    case Status::Ok: return "ok";
    case Status::NotInitialized: return "runtime not initialized";
    case Status::ClassNotRegistered: return "class not registered";
    case Status::CreationFailed: return "creation failed";
    case Status::UnknownName: return "unknown name";
    case Status::BadArgumentCount: return "bad argument count";
    case Status::TypeMismatch: return "type mismatch";
    case Status::MemberFailed: return "member failed";
    }
    return "unknown status";
}

}  // namespace automation
