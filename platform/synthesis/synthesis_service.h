#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/synthesis/job_marks.h"
#include "platform/synthesis/protocol.h"

/**
 * Speech synthesis as the speech service sees it: voices, and jobs of text
 * that come back as speech with word marks. Served by the workers of one
 * engine (WorkerPool) or of several (EngineSet).
 */
namespace synthesis {

using JobId = std::uint64_t;

/** What to speak, and how. */
struct Job {
    std::string voice; /**< the voice's identifier */
    std::int32_t wordsPerMinute = 175;
    std::int32_t amplitude = 100;
    std::u16string text;
    std::int64_t textOffset = 0; /**< where the text stands in the whole text it was cut from, for reports */
    Transcription transcription = Transcription::None; /**< speech, or the phonemes it would be spoken with */
};

/** Speech sooner for reading aloud, later for files. */
enum class Priority { Speech, Export };

/** Told of a job's speech, on the supervising thread. */
class JobListener {
public:
    virtual ~JobListener() = default;
    /** The next samples, handed over, and the words that begin among them. */
    virtual void OnSpeech(JobId job, std::vector<std::int16_t> samples, std::span<const JobMark> words) = 0;
    /** text[from, to) was skipped: it broke the engine every time it was tried. */
    virtual void OnSkipped(JobId job, JobPosition from, JobPosition to) = 0;
    /** The phonemes of a job that asked for them instead of speech, a line per clause. */
    virtual void OnPhonemes(JobId, std::vector<std::string> /*lines*/) {}
    /** All the job's speech has been handed over (what could be spoken). Not called for a cancelled job. */
    virtual void OnFinished(JobId job) = 0;
    /**
     * The job cannot be finished (no worker of its engine can speak, or its
     * voice cannot be loaded): text[from, end) was not spoken, because of
     * @p why. Nothing more of it comes; OnFinished is not called.
     */
    virtual void OnFailed(JobId job, JobPosition from, const std::string& why) = 0;
};

/** What synthesizes speech for the program. */
class SynthesisService {
public:
    virtual ~SynthesisService() = default;

    /**
     * Starts the engines' first workers in the background, so that they are
     * ready sooner; asking for voices or submitting a job starts them too.
     */
    virtual void Start() = 0;

    /**
     * The installed voices; waits for the engines to answer. Empty when no
     * engine can speak.
     */
    virtual std::vector<VoiceInfo> Voices() = 0;

    /** Queues @p job; its speech goes to @p listener (dropped once the listener is gone). */
    virtual JobId Submit(Job job, Priority priority, std::weak_ptr<JobListener> listener) = 0;

    /** Ends @p job at once: nothing more of it reaches its listener once this has been taken. */
    virtual void Cancel(JobId job) = 0;

    /** How many workers of one engine may run at once. */
    virtual int MaxWorkers() const = 0;

    /** The live workers' process ids. */
    virtual std::vector<pid_t> WorkerIds() const = 0;

    /** How many stretches of text have been skipped since the start. */
    virtual std::int64_t SkippedStretches() const = 0;
};

/** The program's synthesis: espeak-ng's voices and flite's, each engine in workers of its own. */
SynthesisService& TheSynthesis();

}  // namespace synthesis
