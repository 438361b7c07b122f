#pragma once

#include <string_view>

struct cst_voice_struct;

/**
 * The flite voices a worker offers: CMU's English voices that Debian
 * builds into libflite, each with what makes it sound like the others at
 * the same settings.
 */
struct FliteVoice {
    std::string_view identifier;  /**< "flite/rms" */
    std::string_view description; /**< what the user sees */
    cst_voice_struct* (*registerVoice)(const char* voxdir);
    /** flite's duration_stretch at the normal rate: this voice at espeak-ng's tempo. */
    double tempo;
    /** The voice's loudness in dBFS (whole-file RMS of the same text); it is brought to espeak-ng's. */
    double loudness;
};

/** espeak-ng's loudness on the same text, which every flite voice is brought to. */
constexpr double kEspeakLoudness = -21.2;

/** The voices, in the order they are listed. */
const FliteVoice* FliteVoicesBegin();
const FliteVoice* FliteVoicesEnd();

/** The voice called @p identifier; nullptr for none. */
const FliteVoice* FindFliteVoice(std::string_view identifier);
