/*
 * Returns a fixed list of four voices, whose identifiers all begin with the prefix by which
 * EngineSet sends jobs to flite's pool.
 */
#include "platform/synthesis/flite_voice_list.h"

namespace synthesis {

std::vector<VoiceInfo> FliteVoiceList() {
    return {
        {"English (America) \u2014 rms, male (flite)", "flite/rms", {{5, "en-us"}}},
        {"English (America) \u2014 slt, female (flite)", "flite/slt", {{5, "en-us"}}},
        {"English (Scotland) \u2014 awb, male (flite)", "flite/awb", {{5, "en-us"}}},
        {"English (America) \u2014 kal16, male (flite)", "flite/kal16", {{5, "en-us"}}},
    };
}

}  // namespace synthesis
