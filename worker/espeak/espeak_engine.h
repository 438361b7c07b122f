#pragma once

#include <espeak-ng/speak_lib.h>

#include "worker/espeak/reading_plan.h"
#include "worker/espeak/reading_sources.h"
#include "worker/worker_loop.h"

/**
 * espeak-ng as a worker's engine: 22050 Hz speech in blocks of 100 ms,
 * word marks from its word events, each text read as PlanReading says.
 * One per process: espeak-ng keeps one engine per process and is not
 * reentrant.
 */
class EspeakEngine final : public worker::SynthesisEngine {
public:
    /** Starts espeak-ng; a failure (no data folder, say) is kept as the Problem. */
    EspeakEngine();

    std::string Problem() const override { return problem_; }
    std::vector<synthesis::VoiceInfo> Voices() override;
    /**
     * espeak-ng's version with a key of the files its voice list is read
     * from (the data folder's voices and languages), of the library and of
     * this worker's own program.
     */
    std::string VoicesKey() const override { return voicesKey_; }
    bool Speak(const synthesis::Synthesize& request, worker::SpeechOutput& output) override;
    /** espeak-ng's phoneme trace of the text's speech: what espeak-ng -x (or --ipa) shows. */
    bool Transcribe(const synthesis::Synthesize& request, std::vector<std::string>& lines) override;

private:
    struct Job;
    static int OnSynthesized(short* wav, int count, espeak_EVENT* events);

    /** Loads @p voice unless it is loaded already; false when espeak-ng has no such voice. */
    bool UseVoice(const std::string& voice);
    /** Synthesizes one run of @p job's text, with its voice and @p request's rate and volume. */
    bool SynthesizeRun(const ReadingPlan::Run& run, const synthesis::Synthesize& request, Job& job);

    std::string problem_;
    std::string voicesKey_;
    std::string loadedVoice_;
    WorkerReadingSources sources_;
};
