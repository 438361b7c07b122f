#include "synthesis_thread.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstring>

namespace speech {

namespace {

// Starts espeak-ng for synchronous synthesis. A failure (no data folder, a
// broken installation) leaves the service without voices, never the program
// without a window; it is said once on standard error.
bool StartEspeak() {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status == ENS_OK) status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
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

void SynthesisThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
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
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, with nothing left to do
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace speech
