#include "worker/flite/flite_voices.h"

#include <algorithm>
#include <iterator>

// libflite's voices register themselves through these; Debian ships no header for them.
extern "C" {
cst_voice_struct* register_cmu_us_rms(const char* voxdir);
cst_voice_struct* register_cmu_us_slt(const char* voxdir);
cst_voice_struct* register_cmu_us_awb(const char* voxdir);
cst_voice_struct* register_cmu_us_kal16(const char* voxdir);
}

namespace {

// Tempo and loudness measured on the ten Harvard sentences of list 1 against espeak-ng's
// English (America) at 175 words a minute: 23.8 s long, -21.2 dBFS.
constexpr FliteVoice kVoices[] = {
    {"flite/rms", register_cmu_us_rms, 0.891, -22.0},
    {"flite/slt", register_cmu_us_slt, 1.015, -16.5},
    {"flite/awb", register_cmu_us_awb, 0.985, -20.7},
    {"flite/kal16", register_cmu_us_kal16, 1.049, -28.2},
};

}  // namespace

const FliteVoice* FindFliteVoice(std::string_view identifier) {
    const auto found = std::find_if(std::begin(kVoices), std::end(kVoices),
                                    [identifier](const FliteVoice& v) { return v.identifier == identifier; });
    return found == std::end(kVoices) ? nullptr : found;
}
