#include "platform/synthesis/engine_set.h"

#include <mutex>

#include "platform/process/log.h"
#include "platform/synthesis/flite_voice_list.h"

namespace synthesis {

EngineSet::EngineSet(std::vector<Engine> engines) {
    for (Engine& engine : engines) {
        pools_.push_back(std::make_unique<WorkerPool>(std::move(engine.options)));
        prefixes_.push_back(std::move(engine.voicePrefix));
    }
}

void EngineSet::Start() {
    for (const auto& pool : pools_) pool->Start();
}

std::vector<VoiceInfo> EngineSet::Voices() {
    Start();  // the engines start side by side, then each is waited for
    std::vector<VoiceInfo> voices;
    for (const auto& pool : pools_) {
        std::vector<VoiceInfo> more = pool->Voices();
        voices.insert(voices.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    static std::once_flag told;
    if (voices.empty() && !pools_.empty())
        std::call_once(
            told, [this] { logging::Tell("speech synthesis unavailable: %s", pools_.front()->Problem().c_str()); });
    return voices;
}

WorkerPool& EngineSet::PoolFor(const std::string& voice) {
    for (std::size_t i = 1; i < pools_.size(); ++i)
        if (voice.starts_with(prefixes_[i])) return *pools_[i];
    return *pools_.front();
}

JobId EngineSet::Submit(Job job, Priority priority, std::weak_ptr<JobListener> listener) {
    WorkerPool& pool = PoolFor(job.voice);
    return pool.Submit(std::move(job), priority, std::move(listener));
}

// Job numbers are unique over all the pools; only the one that has the job acts on it.
void EngineSet::Cancel(JobId job) {
    for (const auto& pool : pools_) pool->Cancel(job);
}

int EngineSet::MaxWorkers() const { return pools_.front()->MaxWorkers(); }

std::vector<pid_t> EngineSet::WorkerIds() const {
    std::vector<pid_t> ids;
    for (const auto& pool : pools_) {
        const std::vector<pid_t> more = pool->WorkerIds();
        ids.insert(ids.end(), more.begin(), more.end());
    }
    return ids;
}

std::int64_t EngineSet::SkippedStretches() const {
    std::int64_t skipped = 0;
    for (const auto& pool : pools_) skipped += pool->SkippedStretches();
    return skipped;
}

SynthesisService& TheSynthesis() {
    // Each engine's workers rest when there is nothing to say (a window left open holds no engine's memory);
    // the voices stay known, and the next job starts a worker again. flite's voices, built into its worker,
    // are known without one.
    static EngineSet engines([] {
        WorkerPool::Options espeak = WorkerPool::DefaultOptions("tessavo-espeak-worker");
        espeak.keepAWorker = false;
        WorkerPool::Options flite = WorkerPool::DefaultOptions("tessavo-flite-worker");
        flite.keepAWorker = false;
        flite.builtInVoices = FliteVoiceList();
        return std::vector<EngineSet::Engine>{{std::move(espeak), ""}, {std::move(flite), "flite/"}};
    }());
    return engines;
}

}  // namespace synthesis
