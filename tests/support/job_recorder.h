#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/synthesis/synthesis_service.h"
#include "platform/threads/mutex.h"

/**
 * What became of jobs handed to synthesis workers: their speech, words and
 * skipped stretches in the order the pool told them. The pool's threads tell;
 * the test reads at any time from its own thread.
 */
class JobRecorder final : public synthesis::JobListener {
public:
    void OnSpeech(synthesis::JobId, std::vector<std::int16_t> samples,
                  std::span<const synthesis::JobMark> words) override EXCLUDES(mutex_);
    void OnSkipped(synthesis::JobId, synthesis::JobPosition from, synthesis::JobPosition to) override EXCLUDES(mutex_);
    void OnPhonemes(synthesis::JobId, std::vector<std::string> lines) override EXCLUDES(mutex_);
    void OnFinished(synthesis::JobId) override EXCLUDES(mutex_);
    void OnFailed(synthesis::JobId, synthesis::JobPosition from, const std::string& why) override EXCLUDES(mutex_);

    /** Waits until a job has ended (finished or failed), for no longer than @p limit: false if none did. */
    bool WaitUntilFinished(std::chrono::seconds limit = std::chrono::seconds(30)) EXCLUDES(mutex_);

    std::vector<std::int16_t> Speech() const EXCLUDES(mutex_);
    std::int64_t Samples() const EXCLUDES(mutex_);
    std::vector<synthesis::JobMark> Words() const EXCLUDES(mutex_);
    /** Where each word begins in the job's text, in UTF-16 code units. */
    std::vector<std::int32_t> Positions() const EXCLUDES(mutex_);
    /** For each word, how many samples had been handed over before it was told. */
    std::vector<std::int64_t> SamplesBeforeWords() const EXCLUDES(mutex_);
    /** The stretches [from, to) skipped because no worker could speak them. */
    std::vector<std::pair<std::int32_t, std::int32_t>> Skipped() const EXCLUDES(mutex_);
    int Finished() const EXCLUDES(mutex_);
    /** How the jobs that failed failed: where their unspoken text begins, and why. */
    std::vector<std::pair<std::int32_t, std::string>> Failures() const EXCLUDES(mutex_);
    /** The phonemes of jobs that asked for them, their lines in order. */
    std::vector<std::string> Phonemes() const EXCLUDES(mutex_);

private:
    mutable threads::Mutex mutex_;
    std::condition_variable finished_changed_;
    std::vector<std::int16_t> speech_ GUARDED_BY(mutex_);
    std::vector<synthesis::JobMark> words_ GUARDED_BY(mutex_);
    std::vector<std::int64_t> samples_before_words_ GUARDED_BY(mutex_);
    std::vector<std::pair<std::int32_t, std::int32_t>> skipped_ GUARDED_BY(mutex_);
    std::vector<std::string> phonemes_ GUARDED_BY(mutex_);
    std::vector<std::pair<std::int32_t, std::string>> failures_ GUARDED_BY(mutex_);
    int finished_ GUARDED_BY(mutex_) = 0;
};
