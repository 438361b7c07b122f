#pragma once

#include "platform/automation/status.h"

/**
 * Registers the speech service's classes with the automation runtime:
 * "SAPI.SpVoice" (see sp_voice.h), "SAPI.SpFileStream" and "SAPI.SpAudioFormat"
 * (see file_stream.h). Requires the runtime to be up.
 */
namespace speech {

automation::Status RegisterSpeechClasses();

/** Ends the speech service's own threads; called when the runtime goes down. */
void ShutdownSpeechService();

}  // namespace speech
