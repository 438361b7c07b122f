#include "voice_player.h"

#include <algorithm>
#include <chrono>

#include "audio_output.h"
#include "text_chunks.h"

namespace speech {

namespace {
// Synthesis stays at most this far ahead of what has been heard (plus one piece).
constexpr std::int64_t kAheadSamples = 2 * kSynthesisRate;
// Played samples are dropped from the front of the buffer once there are this many.
constexpr std::size_t kCompactAfterSamples = kSynthesisRate;
// A device with nothing to play for this long is closed (within another quarter second).
constexpr std::chrono::milliseconds kIdleDeviceTime{500};
}  // namespace

// One text in the voice's queue. The text never changes once queued;
// everything else is guarded by the player's mutex.
struct VoicePlayer::Utterance {
    std::u16string text;
    std::size_t nextPiece = 0;          // where the next piece to synthesize starts
    std::int32_t heardPosition = 0;     // where the word last heard starts
    int generation = 0;                 // counts restarts: older synthesis is dropped
    std::vector<std::int16_t> samples;  // synthesized, not yet played: samples[readPosition...]
    std::size_t readPosition = 0;
    std::int64_t synthesized = 0;  // samples synthesized since the start of the text
    std::int64_t played = 0;       // samples handed to the device since the start
    std::deque<WordMark> words;    // words not yet heard, their samples counted from the start
    bool synthesisDone = false;
};

// Takes a piece's speech into its utterance while the piece is synthesized.
class VoicePlayer::Collector final : public SynthesisSink {
public:
    Collector(VoicePlayer& player, Utterance& utterance, std::int64_t pieceStart, int generation)
        : player_(player), utterance_(utterance), pieceStart_(pieceStart), generation_(generation) {}

    bool Accept(std::span<const std::int16_t> samples, std::span<const WordMark> words) override {
        std::shared_ptr<WaveWriter> file;
        {
            std::lock_guard lock(player_.mutex_);
            if (player_.aborted_ || utterance_.generation != generation_) return false;
            file = player_.file_;
            if (!file) {
                utterance_.samples.insert(utterance_.samples.end(), samples.begin(), samples.end());
                utterance_.synthesized += static_cast<std::int64_t>(samples.size());
                for (WordMark word : words) {
                    word.sample += pieceStart_;
                    utterance_.words.push_back(word);
                }
                return true;
            }
        }
        return file->Write(samples);  // a file that cannot be written stops the synthesis
    }

private:
    VoicePlayer& player_;
    Utterance& utterance_;
    std::int64_t pieceStart_;
    int generation_;
};

namespace {
bool SameSpeech(const VoiceSettings& a, const VoiceSettings& b) {
    return a.voice.identifier == b.voice.identifier && a.rate == b.rate && a.volume == b.volume;
}
}  // namespace

VoicePlayer::VoicePlayer() : device_(&VoicePlayer::Fill, this, [this] { return DeviceIdle(); }) {}

VoicePlayer::~VoicePlayer() { Abort(); }

bool VoicePlayer::Speak(std::u16string text) {
    bool toFile = false;
    {
        std::lock_guard lock(mutex_);
        if (aborted_ || (toFile_ && !file_)) return false;
        toFile = toFile_;
    }
    if (toFile && text.empty()) return true;  // nothing to write, and no playback to wait for
    auto utterance = std::make_shared<Utterance>();
    utterance->text = std::move(text);
    utterance->synthesisDone = utterance->text.empty();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(utterance);
    }
    // Queued first: a device that is open now is not idle any more, so it stays open.
    if (!toFile && !device_.Open()) {
        bool becameDone = false;
        {
            std::lock_guard lock(mutex_);
            std::erase(queue_, utterance);
            becameDone = queue_.empty();
        }
        if (becameDone) finished_.notify_all();
        return false;
    }
    SynthesisThread::Instance().Add(weak_from_this());
    return true;
}

void VoicePlayer::SpeakIntoFile(std::shared_ptr<WaveWriter> file) {
    std::lock_guard lock(mutex_);
    toFile_ = true;
    file_ = std::move(file);
}

void VoicePlayer::Pause() {
    paused_ = true;
    device_.Hold(true);
}

void VoicePlayer::Resume() {
    paused_ = false;
    device_.Hold(false);
}

bool VoicePlayer::Paused() const { return paused_; }

bool VoicePlayer::DeviceIdle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && std::chrono::steady_clock::now() - idleSince_ >= kIdleDeviceTime;
}

void VoicePlayer::SetSettings(const VoiceSettings& settings) {
    {
        std::lock_guard lock(mutex_);
        if (SameSpeech(settings_, settings)) return;
        settings_ = settings;
        if (!Resynthesize()) return;
    }
    // The synthesis thread may have let this voice go once it had synthesized everything.
    SynthesisThread::Instance().Add(weak_from_this());
}

bool VoicePlayer::Resynthesize() {
    if (file_) return false;  // what is in a file stays there
    bool restarted = false;
    bool front = true;
    for (const auto& utterance : queue_) {
        // The text being heard goes on from its current word, those after it from their start.
        const std::size_t from = front ? static_cast<std::size_t>(utterance->heardPosition) : 0;
        front = false;
        if (utterance->nextPiece <= from) continue;  // nothing synthesized beyond that point yet
        ++utterance->generation;
        utterance->samples.clear();
        utterance->readPosition = 0;
        utterance->words.clear();
        utterance->synthesized = utterance->played;
        utterance->nextPiece = from;
        utterance->synthesisDone = from >= utterance->text.size();
        restarted = true;
    }
    return restarted;
}

StatusSnapshot VoicePlayer::Status() const {
    std::lock_guard lock(mutex_);
    return {queue_.empty() ? kRunningStateDone : kRunningStateSpeaking, wordPosition_, wordLength_};
}

bool VoicePlayer::WaitUntilDone(std::int32_t milliseconds) {
    std::unique_lock lock(mutex_);
    const auto done = [this] { return queue_.empty(); };
    if (milliseconds < 0) {
        finished_.wait(lock, done);
        return true;
    }
    return finished_.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
}

void VoicePlayer::Abort() {
    {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        queue_.clear();
    }
    finished_.notify_all();
    // Closing waits for a running callback to return; it must not hold our mutex meanwhile.
    device_.Close();
}

std::int64_t VoicePlayer::BufferedSamples() const {
    std::int64_t buffered = 0;
    for (const auto& utterance : queue_) buffered += utterance->synthesized - utterance->played;
    return buffered;
}

VoicePlayer::Step VoicePlayer::SynthesizeNext() {
    std::shared_ptr<Utterance> utterance;
    VoiceSettings settings;
    std::int64_t pieceStart = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    int generation = 0;
    {
        std::lock_guard lock(mutex_);
        const auto pending =
            std::find_if(queue_.begin(), queue_.end(), [](const auto& u) { return !u->synthesisDone; });
        if (aborted_ || pending == queue_.end()) return Step::Finished;
        if (!file_ && BufferedSamples() >= kAheadSamples) return Step::Waiting;
        utterance = *pending;
        settings = settings_;
        pieceStart = utterance->synthesized;
        start = utterance->nextPiece;
        end = ChunkEnd(utterance->text, start, file_ ? kMaxFileChunkLength : kMaxChunkLength);
        generation = utterance->generation;
        utterance->nextPiece = end;
    }
    Collector collector(*this, *utterance, pieceStart, generation);
    SynthesizePiece(settings, utterance->text, start, end, collector);
    bool becameDone = false;
    {
        std::lock_guard lock(mutex_);
        // A piece espeak-ng could not speak is passed over, not retried for ever. A
        // restart meanwhile has set where synthesis goes on.
        if (utterance->generation == generation && end >= utterance->text.size()) utterance->synthesisDone = true;
        // Speech into a file is done once it is written: nothing is left to be heard.
        if (file_ && utterance->synthesisDone) {
            std::erase(queue_, utterance);
            becameDone = queue_.empty();
        }
    }
    if (becameDone) finished_.notify_all();
    return Step::Synthesized;
}

void SDLCALL VoicePlayer::Fill(void* player, Uint8* stream, int bytes) {
    static_cast<VoicePlayer*>(player)->FillSamples(reinterpret_cast<std::int16_t*>(stream),
                                                   static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

void VoicePlayer::FillSamples(std::int16_t* out, std::size_t count) {
    std::size_t filled = 0;
    bool becameDone = false;
    {
        std::lock_guard lock(mutex_);
        while (filled < count && !queue_.empty()) {
            Utterance& utterance = *queue_.front();
            const std::size_t available = utterance.samples.size() - utterance.readPosition;
            const std::size_t take = std::min(available, count - filled);
            std::copy_n(utterance.samples.begin() + static_cast<std::ptrdiff_t>(utterance.readPosition), take,
                        out + filled);
            utterance.readPosition += take;
            utterance.played += static_cast<std::int64_t>(take);
            filled += take;
            // The word being heard is the last one whose speech has begun.
            while (!utterance.words.empty() && utterance.words.front().sample <= utterance.played) {
                wordPosition_ = utterance.heardPosition = utterance.words.front().position;
                wordLength_ = utterance.words.front().length;
                utterance.words.pop_front();
            }
            if (utterance.readPosition >= kCompactAfterSamples || utterance.readPosition == utterance.samples.size()) {
                utterance.samples.erase(
                    utterance.samples.begin(),
                    utterance.samples.begin() + static_cast<std::ptrdiff_t>(utterance.readPosition));
                utterance.readPosition = 0;
            }
            if (utterance.samples.empty()) {
                if (!utterance.synthesisDone) break;  // synthesis is behind: silence until it catches up
                queue_.pop_front();
                becameDone = queue_.empty();
                if (becameDone) idleSince_ = std::chrono::steady_clock::now();
            }
        }
    }
    std::fill(out + filled, out + count, std::int16_t{0});
    if (becameDone) finished_.notify_all();
}

}  // namespace speech
