#pragma once

#include "platform/automation/status.h"

/**
 * Registers the speech service's classes with the automation runtime:
 * "SAPI.SpVoice" (see sp_voice.h), "SAPI.SpFileStream" and "SAPI.SpAudioFormat"
 * (see file_stream.h). Requires the runtime to be up.
 */
namespace speech {

automation::Status RegisterSpeechClasses();

/**
 * Ends the sound output; called when the runtime goes down. The synthesis
 * workers stay for the process's life (a runtime brought up again uses them).
 */
void ShutdownSpeechService();

}  // namespace speech
