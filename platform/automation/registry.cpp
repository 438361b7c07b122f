/*
 * Keeps one process-wide table of class factories beside a count of nested initializations, and
 * makes objects from that table. Registering and creating are refused while the count is zero, so
 * Initialize has to come first, and the Uninitialize that brings the count back to zero empties
 * the table. The wait dispatcher is independent of the count: it can be set at any time and stays
 * set after the table is emptied.
 */
#include "registry.h"

#include <string>
#include <vector>

#include "utf.h"

namespace automation {

namespace {

struct ClassEntry {
    std::u16string progId;
    Factory factory;
};

// Touched only from the UI thread, as every runtime call is.
int initializeCount = 0;
std::vector<ClassEntry> classes;
std::function<void()> waitDispatcher;

ClassEntry* FindClass(std::u16string_view progId) {
    for (ClassEntry& entry : classes)
        if (EqualIgnoringCase(entry.progId, progId)) return &entry;
    return nullptr;
}

}  // namespace

Status Initialize() {
    ++initializeCount;
    return Status::Ok;
}

void Uninitialize() {
    // A surplus call is ignored, so the count cannot go negative and swallow a later Initialize.
    if (initializeCount == 0) return;
    if (--initializeCount == 0) classes.clear();
}

bool IsInitialized() { return initializeCount > 0; }

void SetWaitDispatcher(std::function<void()> dispatch) { waitDispatcher = std::move(dispatch); }

void DispatchWhileWaiting() {
    if (waitDispatcher) waitDispatcher();
}

Status RegisterClass(std::u16string_view progId, Factory factory) {
    if (!IsInitialized()) return Status::NotInitialized;
    if (ClassEntry* existing = FindClass(progId)) {
        existing->factory = std::move(factory);
    } else {
        classes.push_back({std::u16string(progId), std::move(factory)});
    }
    return Status::Ok;
}

void UnregisterClass(std::u16string_view progId) {
    std::erase_if(classes, [&](const ClassEntry& entry) { return EqualIgnoringCase(entry.progId, progId); });
}

Status CreateObject(std::u16string_view progId, Ref<Object>* created) {
    if (!IsInitialized()) return Status::NotInitialized;
    ClassEntry* entry = FindClass(progId);
    // An empty factory can be registered, and calling it would throw std::bad_function_call, so it
    // counts as no class.
    if (!entry || !entry->factory) return Status::ClassNotRegistered;
    Ref<Object> object;
    Status status = entry->factory(&object);
    // A factory may report Ok and still leave the object null; that becomes a failure here because
    // Run is called through the pointer next.
    if (Succeeded(status) && !object) status = Status::CreationFailed;
    if (!Succeeded(status)) return status;
    if (Status running = object->Run(); !Succeeded(running)) return running;
    *created = std::move(object);
    return Status::Ok;
}

}  // namespace automation
