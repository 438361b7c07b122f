#include "synthesis_thread.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace speech {

namespace {

// espeak-ng hands over this much speech at a time: small, so that the first
// sound is ready within a few milliseconds.
constexpr int kCallbackMilliseconds = 100;

// How often sources that wait for their playback are looked at again.
constexpr std::chrono::milliseconds kWaitingSourcePoll{20};

// Starts espeak-ng for synchronous synthesis. A failure (no data folder, a
// broken installation) leaves the service without voices, never the program
// without a window; it is said once on standard error.
bool StartEspeak() {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kCallbackMilliseconds, nullptr);
    if (status != ENS_OK) {
        char message[512];
        espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        std::fprintf(stderr, "tessavo: speech synthesis unavailable: %s\n", message);
        espeak_ng_ClearErrorContext(&context);
        return false;
    }
    return true;
}

std::vector<VoiceInfo> ReadVoices() {
    std::vector<VoiceInfo> voices;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        VoiceInfo info{list[i]->name ? list[i]->name : "", list[i]->identifier ? list[i]->identifier : "", {}};
        // languages: repeated (priority byte, zero-terminated tag), ended by a zero byte.
        for (const char* p = list[i]->languages; p && *p;) {
            const int priority = static_cast<unsigned char>(*p++);
            info.languages.push_back({priority, p});
            p += std::strlen(p) + 1;
        }
        voices.push_back(std::move(info));
    }
    return voices;
}

}  // namespace

SynthesisThread& SynthesisThread::Instance() {
    static SynthesisThread instance;
    return instance;
}

SynthesisThread::SynthesisThread() {
    auto promise = std::make_shared<std::promise<std::vector<VoiceInfo>>>();
    voices_ = promise->get_future().share();
    // espeak-ng is started once per process, by the first job of the first thread.
    jobs_.push_back([promise] {
        std::vector<VoiceInfo> voices;
        if (StartEspeak()) voices = OrderForLocale(ReadVoices(), UserLocale());
        promise->set_value(std::move(voices));
    });
    std::lock_guard lock(mutex_);
    EnsureRunning();
}

SynthesisThread::~SynthesisThread() { Stop(); }

const std::vector<VoiceInfo>& SynthesisThread::Voices() { return voices_.get(); }

void SynthesisThread::Add(std::weak_ptr<SynthesisSource> source) {
    {
        std::lock_guard lock(mutex_);
        sources_.push_back(std::move(source));
        sourceAdded_ = true;
        EnsureRunning();
    }
    wake_.notify_one();
}

void SynthesisThread::Stop() {
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        finished = std::move(thread_);
    }
    wake_.notify_one();
    if (finished.joinable()) finished.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

void SynthesisThread::EnsureRunning() {
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
}

void SynthesisThread::Loop() {
    pthread_setname_np(pthread_self(), "tessavo-synth");
    std::unique_lock lock(mutex_);
    for (;;) {
        // With sources that only wait (their output is far enough ahead),
        // look again soon: their playback moves on without telling us.
        const auto ready = [this] { return stopping_ || !jobs_.empty() || sourceAdded_; };
        if (sources_.empty())
            wake_.wait(lock, ready);
        else
            wake_.wait_for(lock, kWaitingSourcePoll, ready);
        sourceAdded_ = false;
        if (!jobs_.empty()) {
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (stopping_) return;
        lock.unlock();
        while (SynthesizeRound()) {
            std::lock_guard check(mutex_);
            if (!jobs_.empty() || stopping_) break;
        }
        lock.lock();
    }
}

bool SynthesisThread::SynthesizeRound() {
    std::vector<std::weak_ptr<SynthesisSource>> sources;
    {
        std::lock_guard lock(mutex_);
        sources = sources_;
    }
    bool synthesized = false;
    std::vector<bool> finished(sources.size(), false);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::shared_ptr<SynthesisSource> source = sources[i].lock();
        const auto step = source ? source->SynthesizeNext() : SynthesisSource::Step::Finished;
        synthesized |= step == SynthesisSource::Step::Synthesized;
        finished[i] = step == SynthesisSource::Step::Finished;
    }
    // Only this thread removes sources and Add only appends, so the round's
    // sources are still the first ones; a source added again meanwhile stays.
    std::lock_guard lock(mutex_);
    for (std::size_t i = sources.size(); i-- > 0;)
        if (finished[i]) sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
    return synthesized;
}

}  // namespace speech
