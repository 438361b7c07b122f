#pragma once

#include <cstdint>

#include "engine/voice_engine.h"

/** The program's one speech engine; null before CreateTheEngine and after ReleaseEngine. */
extern VoiceEngine* theEngine;

/**
 * The speech audio format that wave export uses: 0 (no format chosen, the
 * voice's own) until the user picks one of the 36 formats, then 4..39.
 */
extern std::int32_t OutputFormatCode;

/** The format a wave export writes while OutputFormatCode is 0: the voice's own, 22 kHz 16-bit mono. */
constexpr std::int32_t kVoiceOwnFormatCode = 22;

/** Creates theEngine and its voice; the outcome of the voice's creation is not looked at. */
void CreateTheEngine();

/** Destroys theEngine, releasing its voice. Does nothing when there is no engine. */
void ReleaseEngine();
