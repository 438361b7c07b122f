#pragma once

#include <vector>

#include "platform/synthesis/protocol.h"

/**
 * The voices built into flite's worker (CMU's English voices that Debian
 * builds into libflite), in the order they are listed. The worker lists
 * these; the program knows them without starting a worker to ask.
 */
namespace synthesis {

std::vector<VoiceInfo> FliteVoiceList();

}  // namespace synthesis
