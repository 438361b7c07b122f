// Fuzzes the road of a user's text to speech: the bytes a file can hold (up
// to its first zero byte, taken as UTF-8), across into UTF-16, cut into
// pieces and spoken by the synthesis workers through their supervisor, as
// reading aloud does. Whatever a text does to the engine, this process must
// live, every piece must come to its end, and every word reported must lie
// within its piece, in order, at a sample already delivered.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "platform/automation/utf.h"
#include "platform/speech/text_chunks.h"
#include "platform/speech/voice_settings.h"
#include "platform/synthesis/synthesis_service.h"

namespace {

// Far beyond what any piece takes, hangs and retries included: past it, the supervisor has lost a job.
constexpr std::chrono::seconds kPieceLimit{60};

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

class CheckingListener final : public synthesis::JobListener {
public:
    explicit CheckingListener(std::size_t pieceLength) : pieceLength_(pieceLength) {}

    void OnSpeech(synthesis::JobId, std::vector<std::int16_t> samples,
                  std::span<const synthesis::JobMark> words) override {
        std::lock_guard lock(mutex_);
        for (const synthesis::JobMark& word : words) {
            Check(word.position.At() >= lastPosition_ && word.sample >= lastSample_);
            Check(word.length > 0 && static_cast<std::size_t>(word.End().At()) <= pieceLength_);
            lastPosition_ = word.position.At();
            lastSample_ = word.sample;
        }
        Check(!samples.empty() || !words.empty());
        delivered_ += static_cast<std::int64_t>(samples.size());
        Check(lastSample_ <= delivered_);
    }
    void OnSkipped(synthesis::JobId, synthesis::JobPosition from, synthesis::JobPosition to) override {
        Check(from.At() >= 0 && from < to && static_cast<std::size_t>(to.At()) <= pieceLength_);
    }
    void OnFinished(synthesis::JobId) override {
        std::lock_guard lock(mutex_);
        finished_ = true;
        done_.notify_all();
    }
    // The workers always start here: a job that fails has been given up on.
    void OnFailed(synthesis::JobId, synthesis::JobPosition, const std::string&) override { Check(false); }
    void WaitUntilFinished() {
        std::unique_lock lock(mutex_);
        Check(done_.wait_for(lock, kPieceLimit, [this] { return finished_; }));
    }

private:
    const std::size_t pieceLength_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::int32_t lastPosition_ = 0;
    std::int64_t lastSample_ = 0;
    std::int64_t delivered_ = 0;
    bool finished_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    synthesis::SynthesisService& pool = synthesis::TheSynthesis();
    static const std::vector<synthesis::VoiceInfo> voices = pool.Voices();
    Check(!voices.empty());
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    const std::u16string text = automation::Utf8ToUtf16(bytes);

    const synthesis::VoiceInfo& voice = voices[data[0] % voices.size()];
    const int rate = data[0] % 21 - 10;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = speech::ChunkEnd(text, start);
        Check(end > start && end <= text.size());
        auto listener = std::make_shared<CheckingListener>(end - start);
        pool.Submit({voice.identifier, speech::WordsPerMinute(rate), 100, text.substr(start, end - start),
                     static_cast<std::int64_t>(start)},
                    synthesis::Priority::Speech, listener);
        listener->WaitUntilFinished();
        start = end;
    }
    return 0;
}
