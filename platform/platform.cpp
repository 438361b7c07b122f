/*
 * Starts the automation runtime before registering the speech classes, and shuts the speech
 * service down only once the runtime is no longer initialized.
 */
#include "platform/platform.h"

#include "platform/automation/registry.h"
#include "platform/speech/speech_classes.h"

automation::Status PlatformInitialize() {
    if (automation::Status s = automation::Initialize(); !automation::Succeeded(s)) return s;
    return speech::RegisterSpeechClasses();
}

void PlatformUninitialize() {
    automation::Uninitialize();
    if (!automation::IsInitialized()) speech::ShutdownSpeechService();
}
