#pragma once

#include <string_view>

struct cst_voice_struct;

/**
 * How the worker loads each of the voices it lists (synthesis::FliteVoiceList),
 * with what makes it sound like the others at the same settings.
 */
struct FliteVoice {
    std::string_view identifier; /**< "flite/rms" */
    cst_voice_struct* (*registerVoice)(const char* voxdir);
    /** flite's duration_stretch at the normal rate: this voice at espeak-ng's tempo. */
    double tempo;
    /** The voice's loudness in dBFS (whole-file RMS of the same text); it is brought to espeak-ng's. */
    double loudness;
};

/** espeak-ng's loudness on the same text, which every flite voice is brought to. */
constexpr double kEspeakLoudness = -21.2;

/** The voice called @p identifier; nullptr for none. */
const FliteVoice* FindFliteVoice(std::string_view identifier);
