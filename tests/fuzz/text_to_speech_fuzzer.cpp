// Fuzzes the road of a user's text to the synthesizer: the bytes a file can
// hold (up to its first zero byte, taken as UTF-8), across into UTF-16, cut
// into pieces and synthesized by espeak-ng, as fast as it goes. Every piece
// must follow the one before, and every word reported must lie within the
// text, in order.
#include <cstdint>
#include <span>
#include <string>

#include "platform/automation/utf.h"
#include "platform/speech/espeak_synthesis.h"
#include "platform/speech/synthesis_thread.h"
#include "platform/speech/text_chunks.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

class CheckingSink final : public speech::SynthesisSink {
public:
    explicit CheckingSink(std::size_t textLength) : textLength_(textLength) {}
    bool Accept(std::span<const std::int16_t>, std::span<const speech::WordMark> words) override {
        for (const speech::WordMark& word : words) {
            Check(word.position >= lastPosition_);
            Check(word.length > 0 && static_cast<std::size_t>(word.position + word.length) <= textLength_);
            lastPosition_ = word.position;
        }
        return true;
    }
    void NextPiece(std::int32_t start) { lastPosition_ = start; }

private:
    std::size_t textLength_;
    std::int32_t lastPosition_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The synthesis thread starts espeak-ng and reads the voices; it stays idle afterwards.
    static const std::vector<speech::VoiceInfo>& voices = speech::SynthesisThread::Instance().Voices();
    if (voices.empty() || size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    const std::u16string text = automation::Utf8ToUtf16(bytes);

    speech::VoiceSettings settings{voices[data[0] % voices.size()], data[0] % 21 - 10, 100};
    CheckingSink sink(text.size());
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = speech::ChunkEnd(text, start);
        Check(end > start && end <= text.size());
        sink.NextPiece(static_cast<std::int32_t>(start));
        speech::SynthesizePiece(settings, text, start, end, sink);
        start = end;
    }
    return 0;
}
