#pragma once

#include "worker/worker_loop.h"

/**
 * espeak-ng as a worker's engine: 22050 Hz speech in blocks of 100 ms,
 * word marks from its word events. One per process: espeak-ng keeps one
 * engine per process and is not reentrant.
 */
class EspeakEngine final : public worker::SynthesisEngine {
public:
    /** Starts espeak-ng; a failure (no data folder, say) is kept as the Problem. */
    EspeakEngine();

    std::string Problem() const override { return problem_; }
    std::vector<synthesis::VoiceInfo> Voices() override;
    bool Speak(const synthesis::Synthesize& request, worker::SpeechOutput& output) override;

private:
    std::string problem_;
    std::string loadedVoice_;
};
