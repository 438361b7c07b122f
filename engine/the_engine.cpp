/*
 * Keeps the one shared engine; nulling the pointer lets a repeated release do nothing.
 */
#include "engine/the_engine.h"

VoiceEngine* theEngine = nullptr;
std::int32_t OutputFormatCode = 0;

void CreateTheEngine() {
    theEngine = new VoiceEngine();
    theEngine->Initialize();
}

void ReleaseEngine() {
    delete theEngine;
    theEngine = nullptr;
}
