/*
 * Gathers what the pool's callbacks report under one mutex, so that a test may read it while jobs
 * still run. Job ids are dropped: reports of several jobs run together in order of arrival. The
 * readers return copies made under the lock, which later reports do not change. WaitUntilFinished
 * sleeps on the condition that both OnFinished and OnFailed notify.
 */
#include "tests/support/job_recorder.h"

void JobRecorder::OnSpeech(synthesis::JobId, std::vector<std::int16_t> samples,
                           std::span<const synthesis::JobMark> words) {
    threads::MutexLock lock(mutex_);
    words_.insert(words_.end(), words.begin(), words.end());
    // One entry for each word, taken before speech_ grows: with 100 samples held, 2 words that
    // come with 50 more are both entered as 100.
    samples_before_words_.insert(samples_before_words_.end(), words.size(), static_cast<std::int64_t>(speech_.size()));
    speech_.insert(speech_.end(), samples.begin(), samples.end());
}

void JobRecorder::OnSkipped(synthesis::JobId, synthesis::JobPosition from, synthesis::JobPosition to) {
    threads::MutexLock lock(mutex_);
    skipped_.emplace_back(from.At(), to.At());
}

void JobRecorder::OnPhonemes(synthesis::JobId, std::vector<std::string> lines) {
    threads::MutexLock lock(mutex_);
    phonemes_.insert(phonemes_.end(), lines.begin(), lines.end());
}

std::vector<std::string> JobRecorder::Phonemes() const {
    threads::MutexLock lock(mutex_);
    return phonemes_;
}

void JobRecorder::OnFinished(synthesis::JobId) {
    threads::MutexLock lock(mutex_);
    ++finished_;
    finished_changed_.notify_all();
}

void JobRecorder::OnFailed(synthesis::JobId, synthesis::JobPosition from, const std::string& why) {
    threads::MutexLock lock(mutex_);
    failures_.emplace_back(from.At(), why);
    // Wakes the waiter too, as a failed job does not raise finished_.
    finished_changed_.notify_all();
}

std::vector<std::pair<std::int32_t, std::string>> JobRecorder::Failures() const {
    threads::MutexLock lock(mutex_);
    return failures_;
}

bool JobRecorder::WaitUntilFinished(std::chrono::seconds limit) {
    // Fixed once, so that wake-ups which find no job ended do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    threads::MutexLock lock(mutex_);
    // Neither the count nor the failures are ever reset, so after the first job has ended later
    // calls return at once.
    while (finished_ == 0 && failures_.empty())
        if (!lock.WaitUntil(finished_changed_, deadline)) return finished_ > 0 || !failures_.empty();
    return true;
}

std::vector<std::int16_t> JobRecorder::Speech() const {
    threads::MutexLock lock(mutex_);
    return speech_;
}

std::int64_t JobRecorder::Samples() const {
    threads::MutexLock lock(mutex_);
    return static_cast<std::int64_t>(speech_.size());
}

std::vector<synthesis::JobMark> JobRecorder::Words() const {
    threads::MutexLock lock(mutex_);
    return words_;
}

std::vector<std::int32_t> JobRecorder::Positions() const {
    threads::MutexLock lock(mutex_);
    std::vector<std::int32_t> positions;
    for (const synthesis::JobMark& word : words_) positions.push_back(word.position.At());
    return positions;
}

std::vector<std::int64_t> JobRecorder::SamplesBeforeWords() const {
    threads::MutexLock lock(mutex_);
    return samples_before_words_;
}

std::vector<std::pair<std::int32_t, std::int32_t>> JobRecorder::Skipped() const {
    threads::MutexLock lock(mutex_);
    return skipped_;
}

int JobRecorder::Finished() const {
    threads::MutexLock lock(mutex_);
    return finished_;
}
