#pragma once

#include <map>
#include <string>

#include "worker/worker_loop.h"

struct cst_voice_struct;

/**
 * flite as a worker's engine: CMU's English voices (see flite_voices.h),
 * registered the first time they are asked for. Speech is resampled from
 * flite's 16 kHz to 22050 Hz as it streams; the rate is flite's duration
 * stretch and the volume a gain that makes every voice as loud as
 * espeak-ng's at the same setting. Each token of the text that sounds
 * gives a word mark at the start of its first word.
 */
class FliteEngine final : public worker::SynthesisEngine {
public:
    FliteEngine();

    std::string Problem() const override { return {}; }
    std::vector<synthesis::VoiceInfo> Voices() override;
    bool Speak(const synthesis::Synthesize& request, worker::SpeechOutput& output) override;
    /** The phones flite speaks, a line per piece of the text (see flite_phones.h). */
    bool Transcribe(const synthesis::Synthesize& request, std::vector<std::string>& lines) override;

private:
    /** The voice called @p identifier, registered the first time; nullptr for none. */
    cst_voice_struct* Voice(const std::string& identifier);

    std::map<std::string, cst_voice_struct*, std::less<>> registered_;
};
