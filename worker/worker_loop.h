#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/synthesis/protocol.h"

/**
 * The life of a synthesis worker: a process of its own that hosts one
 * speech engine and speaks for the program over the socket it was started
 * with (file descriptor 3), in the messages of platform/synthesis/protocol.h.
 *
 * It dies with the program: at the end of its socket, and by
 * PR_SET_PDEATHSIG should the program die first. While it speaks a job it
 * keeps reading, so that a Stop ends the job within one block of speech.
 */
namespace worker {

/** Where an engine's speech goes, a block at a time. */
class SpeechOutput {
public:
    virtual ~SpeechOutput() = default;
    /**
     * Takes the next samples (22050 Hz, 16-bit, mono) and the words that
     * begin among them (samples counted from the start of the job,
     * positions within the job's text). False: the job is stopped, speak no further.
     */
    virtual bool Emit(std::span<const std::int16_t> samples, std::span<const synthesis::WordMark> words) = 0;
};

/** A speech engine, as a worker hosts it. */
class SynthesisEngine {
public:
    virtual ~SynthesisEngine() = default;
    /** Why the engine cannot speak; empty when it can. */
    virtual std::string Problem() const = 0;
    virtual std::vector<synthesis::VoiceInfo> Voices() = 0;
    /**
     * What Voices is made of, as a key (see synthesis::Hello::voicesKey);
     * empty, as here, for an engine that does not tell.
     */
    virtual std::string VoicesKey() const { return {}; }
    /** Speaks @p request into @p output: false when it could not speak it at all (a voice that will not load). */
    virtual bool Speak(const synthesis::Synthesize& request, SpeechOutput& output) = 0;
    /**
     * The phonemes the engine speaks @p request's text with, in the notation
     * it asks for, a line per clause, into @p lines: false when it could not.
     */
    virtual bool Transcribe(const synthesis::Synthesize& request, std::vector<std::string>& lines) = 0;
};

/**
 * What a test build of a worker puts between its engine and the program, to
 * make it fail on purpose (tests/worker/fault_switches.h); the program's
 * own workers have none.
 */
class BlockTap {
public:
    virtual ~BlockTap() = default;
    /** Whether @p word, just told by the engine for @p job, makes the speech gathered go at once. */
    virtual bool Urgent(const synthesis::Synthesize& job, const synthesis::WordMark& word) = 0;
    /**
     * Sees @p block of @p job (its samples begin at @p firstSample of the
     * job) before it is sent; it may @p send part of it itself and not return.
     */
    virtual void BeforeSending(const synthesis::Synthesize& job, const synthesis::Speech& block,
                               std::int64_t firstSample, void (*send)(const synthesis::Speech&)) = 0;
};

/**
 * Runs the worker with @p engine (and, in a test build, @p tap) until the
 * program goes away. @p argv[1] is the program's process id, which the
 * worker checks against its parent at start. Returns the process's exit code.
 */
int RunWorker(SynthesisEngine& engine, int argc, char** argv, BlockTap* tap = nullptr);

}  // namespace worker
