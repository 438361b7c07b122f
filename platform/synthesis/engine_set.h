#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/synthesis/worker_pool.h"

/**
 * Several speech engines offered as one: each engine in a pool of workers
 * of its own kind, its voices listed after those of the engines before it,
 * and each job given to the engine of its voice.
 */
namespace synthesis {

class EngineSet final : public SynthesisService {
public:
    struct Engine {
        WorkerPool::Options options;
        /** Its voices' identifiers begin with this; empty for the first engine, which takes all the others. */
        std::string voicePrefix;
    };

    /** Every engine's pool, not started yet; the first engine is the main one. */
    explicit EngineSet(std::vector<Engine> engines);

    /** Starts every engine's pool. */
    void Start() override;
    /**
     * Every engine's voices, in the engines' order. An engine that cannot
     * speak offers none; when none can, why the first cannot is said on
     * standard error, once (the others' reasons only with TESSAVO_DEBUG).
     */
    std::vector<VoiceInfo> Voices() override;
    JobId Submit(Job job, Priority priority, std::weak_ptr<JobListener> listener) override;
    void Cancel(JobId job) override;
    int MaxWorkers() const override;
    std::vector<pid_t> WorkerIds() const override;
    std::int64_t SkippedStretches() const override;

private:
    WorkerPool& PoolFor(const std::string& voice);

    std::vector<std::unique_ptr<WorkerPool>> pools_;
    std::vector<std::string> prefixes_;
};

}  // namespace synthesis
