#pragma once

#include <functional>
#include <string_view>

#include "object.h"
#include "ref.h"
#include "status.h"

/**
 * The runtime's life and its classes, found by programmatic identifier.
 *
 * All calls come from one thread, the program's UI thread.
 */
namespace automation {

/** Makes a new object of a class; fills @p created and returns Ok, or a failure. */
using Factory = std::function<Status(Ref<Object>* created)>;

/** Brings the runtime up. Calls nest; each needs a matching Uninitialize. */
Status Initialize();

/** Takes the runtime down when the last Initialize is matched; forgets every class. */
void Uninitialize();

bool IsInitialized();

/** Registers (or replaces) the class named @p progId; names ignore letter case. */
Status RegisterClass(std::u16string_view progId, Factory factory);

/** Forgets the class named @p progId, if there is one. */
void UnregisterClass(std::u16string_view progId);

/**
 * Creates an object of the class named @p progId and puts it into its running
 * state. On success @p created holds the new object; on any failure it is left
 * untouched and no object survives.
 */
Status CreateObject(std::u16string_view progId, Ref<Object>* created);

/**
 * What an object's long wait (a voice's WaitUntilDone) does every few
 * milliseconds on the caller's thread while it waits: the caller's own
 * housekeeping, such as letting a window repaint itself, as the message loop
 * that a single-threaded apartment runs while it waits. Empty: nothing.
 */
void SetWaitDispatcher(std::function<void()> dispatch);

/** Runs the wait dispatcher, if there is one. For objects, between two looks at what they wait for. */
void DispatchWhileWaiting();

}  // namespace automation
