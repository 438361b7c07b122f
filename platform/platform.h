#pragma once

#include "platform/automation/status.h"

/**
 * The platform's life: the automation runtime with the speech service's
 * classes registered in it.
 *
 * PlatformInitialize brings the runtime up and registers "SAPI.SpVoice" and
 * its companions; PlatformUninitialize takes it all down again. The program
 * calls each once, first and last; tests may bracket each case with them.
 */
automation::Status PlatformInitialize();
void PlatformUninitialize();
