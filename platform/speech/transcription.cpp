/*
 * Turns text into lines of phonemes by cutting it into pieces, submitting each as a job at export
 * priority and blocking until all have ended. A shared listener collects lines and failures by job
 * id under one mutex, since jobs may report while others are still being submitted. The lines are
 * then joined in job order, up to the first failure.
 */
#include "transcription.h"

#include <condition_variable>
#include <map>
#include <memory>

#include "file_speech.h"
#include "platform/threads/mutex.h"
#include "text_chunks.h"

namespace speech {

namespace {

// Gathers each piece's lines as its job ends; pieces end in any order.
class Transcripts final : public synthesis::JobListener {
public:
    void Expect(synthesis::JobId job, PiecePlacement placement) EXCLUDES(mutex_) {
        threads::MutexLock lock(mutex_);
        // Makes an empty entry if there is none, so that a job which fails without giving any
        // lines is still met by the loop in Wait. Lines that have already arrived are kept.
        lines_[job];
        starts_[job] = placement;
        ++waiting_;
    }

    void OnSpeech(synthesis::JobId, std::vector<std::int16_t>, std::span<const synthesis::JobMark>) override {}
    void OnSkipped(synthesis::JobId, synthesis::JobPosition, synthesis::JobPosition) override {}
    void OnPhonemes(synthesis::JobId job, std::vector<std::string> lines) override EXCLUDES(mutex_) {
        threads::MutexLock lock(mutex_);
        auto& kept = lines_[job];
        kept.insert(kept.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    }
    void OnFinished(synthesis::JobId) override EXCLUDES(mutex_) {
        threads::MutexLock lock(mutex_);
        --waiting_;
        done_.notify_all();
    }
    void OnFailed(synthesis::JobId job, synthesis::JobPosition from, const std::string& why) override EXCLUDES(mutex_) {
        threads::MutexLock lock(mutex_);
        failures_[job] = {from, why};
        --waiting_;
        done_.notify_all();
    }

    // Every piece's lines, in the order the jobs were submitted in (their numbers grow), up to the first
    // piece that failed, once all have ended.
    Transcript Wait() EXCLUDES(mutex_) {
        threads::MutexLock lock(mutex_);
        while (waiting_ > 0) lock.Wait(done_);
        Transcript transcript;
        for (auto& [job, lines] : lines_) {
            // The failed piece's own lines are left out, and so are those of later pieces that
            // succeeded: if the second of three fails, only the first one's lines are returned.
            if (const auto failed = failures_.find(job); failed != failures_.end()) {
                // The job counts positions from the start of its own piece: a failure at 12 in a
                // piece placed at 400 is reported as 412.
                transcript.failure = SpeechFailure{starts_[job].Outward(failed->second.from), failed->second.why};
                break;
            }
            transcript.lines.insert(transcript.lines.end(), lines.begin(), lines.end());
        }
        return transcript;
    }

private:
    threads::Mutex mutex_;
    std::condition_variable done_;
    std::map<synthesis::JobId, std::vector<std::string>> lines_ GUARDED_BY(mutex_);
    std::map<synthesis::JobId, PiecePlacement> starts_ GUARDED_BY(mutex_);  // where each piece begins in the text
    struct Failure {
        synthesis::JobPosition from;
        std::string why;
    };
    std::map<synthesis::JobId, Failure> failures_ GUARDED_BY(mutex_);
    // May dip below zero: a job that ends before Expect takes it from 0 to -1, and Expect brings
    // it back to 0. Wait therefore must not be called until every job has been expected.
    int waiting_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

Transcript Transcribe(synthesis::SynthesisService& service, const std::u16string& text, const VoiceSettings& settings,
                      synthesis::Transcription notation) {
    const auto transcripts = std::make_shared<Transcripts>();
    // ChunkEnd returns an end beyond start, so the loop moves on each time. Empty text submits
    // nothing, and Wait returns an empty transcript at once.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = ChunkEnd(text, start, FileSpeech::kPieceLength);
        synthesis::Job job{settings.voice.identifier,        WordsPerMinute(settings.rate),
                           Amplitude(settings.volume),       text.substr(start, end - start),
                           static_cast<std::int64_t>(start), notation};
        // A piece may end before it is expected: only the count of those still to end matters.
        const synthesis::JobId id = service.Submit(std::move(job), synthesis::Priority::Export, transcripts);
        transcripts->Expect(id, {TextPosition(static_cast<std::int32_t>(start))});
        start = end;
    }
    return transcripts->Wait();
}

}  // namespace speech
