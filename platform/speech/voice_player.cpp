#include "voice_player.h"

#include <algorithm>
#include <utility>

#include "text_chunks.h"

namespace speech {

namespace {
// Synthesis stays at most this far ahead of what has been heard (plus one piece).
constexpr std::int64_t kAheadSamples = 2 * synthesis::kSampleRate;
// Played samples are dropped from the front of the buffer once there are this many.
constexpr std::size_t kCompactAfterSamples = synthesis::kSampleRate;
// A device with nothing to play for this long is closed (within another quarter second).
constexpr std::chrono::milliseconds kIdleDeviceTime{500};

// Whether speech synthesized with @p a sounds as with @p b, but for its volume, which is played as a gain.
bool SameSynthesis(const VoiceSettings& a, const VoiceSettings& b) {
    return a.voice.identifier == b.voice.identifier && a.rate == b.rate;
}

// @p count samples at @p volume (0..100) of their synthesized loudness.
void ApplyVolume(std::int16_t* samples, std::size_t count, int volume) {
    if (volume >= kMaximumVolume) return;
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(samples[i] * volume / 100);
}
}  // namespace

// One text in the voice's queue. The text never changes once queued;
// everything else is guarded by the player's mutex.
struct VoicePlayer::Utterance {
    std::u16string text;
    std::size_t nextPiece = 0;          // where the next piece to synthesize starts
    std::int32_t heardPosition = 0;     // where the word last heard starts
    std::vector<std::int16_t> samples;  // synthesized, not yet played: samples[readPosition...]
    std::size_t readPosition = 0;
    std::int64_t synthesized = 0;  // samples synthesized since the start of the text
    std::int64_t played = 0;       // samples handed to the device since the start
    std::deque<TextMark> words;    // words not yet heard, their samples counted from the start
    bool synthesisDone = false;
};

VoicePlayer::VoicePlayer(synthesis::SynthesisService& pool)
    : pool_(pool), device_(&VoicePlayer::Fill, this, [this] { return DeviceIdle(); }) {}

VoicePlayer::~VoicePlayer() { Abort(); }

bool VoicePlayer::Speak(std::u16string text) {
    auto utterance = std::make_shared<Utterance>();
    utterance->text = std::move(text);
    utterance->synthesisDone = utterance->text.empty();
    {
        threads::MutexLock lock(mutex_);
        if (aborted_) return false;
        if (queue_.empty()) failure_.reset();  // a new reading
        queue_.push_back(utterance);
        RequestSpeech();  // the first piece is synthesized while the device opens
    }
    // Queued first: a device that is open now is not idle any more, so it stays open.
    if (!device_.Open()) {
        threads::MutexLock lock(mutex_);
        std::erase(queue_, utterance);
        if (piece_ && piece_->utterance == utterance) {
            pool_.Cancel(piece_->job);
            piece_.reset();
        }
        return false;
    }
    return true;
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

void VoicePlayer::SetSettings(const VoiceSettings& settings) {
    threads::MutexLock lock(mutex_);
    const bool resynthesize = !SameSynthesis(settings_, settings);
    settings_ = settings;
    if (resynthesize) Resynthesize();
}

void VoicePlayer::Resynthesize() {
    if (piece_) {
        pool_.Cancel(piece_->job);
        piece_.reset();
    }
    bool front = true;
    for (const auto& utterance : queue_) {
        const bool heard = std::exchange(front, false);
        // The text being heard keeps the speech of its current word and goes on from the next one; where
        // no next word is known yet, from the current word. Those after it start again.
        std::size_t from = heard ? static_cast<std::size_t>(utterance->heardPosition) : 0;
        std::int64_t kept = heard ? utterance->played : 0;
        if (heard && !utterance->words.empty()) {
            const TextMark& next = utterance->words.front();
            from = static_cast<std::size_t>(next.position.At());
            kept = std::max(next.sample, utterance->played);
        }
        const auto keep = static_cast<std::size_t>(kept - utterance->played) + utterance->readPosition;
        utterance->samples.resize(std::min(keep, utterance->samples.size()));
        utterance->words.clear();
        utterance->synthesized = utterance->played + static_cast<std::int64_t>(utterance->samples.size()) -
                                 static_cast<std::int64_t>(utterance->readPosition);
        utterance->nextPiece = std::min(from, utterance->text.size());
        utterance->synthesisDone = utterance->nextPiece >= utterance->text.size();
    }
    RequestSpeech();
}

StatusSnapshot VoicePlayer::Status() const {
    threads::MutexLock lock(mutex_);
    return {queue_.empty() ? kRunningStateDone : kRunningStateSpeaking, wordPosition_, wordLength_};
}

void VoicePlayer::Abort() {
    {
        threads::MutexLock lock(mutex_);
        aborted_ = true;
        if (piece_) pool_.Cancel(piece_->job);
        piece_.reset();
        queue_.clear();
    }
    // Closing waits for a running callback to return; it must not hold our mutex meanwhile.
    device_.Close();
}

bool VoicePlayer::DeviceIdle() const {
    threads::MutexLock lock(mutex_);
    return queue_.empty() && std::chrono::steady_clock::now() - idleSince_ >= kIdleDeviceTime;
}

std::int64_t VoicePlayer::BufferedSamples() const {
    std::int64_t buffered = 0;
    for (const auto& utterance : queue_) buffered += utterance->synthesized - utterance->played;
    return buffered;
}

void VoicePlayer::RequestSpeech() {
    if (aborted_ || piece_ || BufferedSamples() >= kAheadSamples) return;
    const auto pending = std::find_if(queue_.begin(), queue_.end(), [](const auto& u) { return !u->synthesisDone; });
    if (pending == queue_.end()) return;
    const std::shared_ptr<Utterance>& utterance = *pending;
    const std::size_t start = utterance->nextPiece;
    const std::size_t end = ChunkEnd(utterance->text, start, kMaxChunkLength);
    utterance->nextPiece = end;
    // Synthesized at full volume: the volume is applied as it is played, so that changing it is heard at once.
    synthesis::Job job{settings_.voice.identifier, WordsPerMinute(settings_.rate), Amplitude(kMaximumVolume),
                       utterance->text.substr(start, end - start), static_cast<std::int64_t>(start)};
    const synthesis::JobId id = pool_.Submit(std::move(job), synthesis::Priority::Speech, weak_from_this());
    piece_ = Piece{id, utterance, start, end, utterance->synthesized};
}

void VoicePlayer::OnSpeech(synthesis::JobId job, std::vector<std::int16_t> samples,
                           std::span<const synthesis::JobMark> words) {
    threads::MutexLock lock(mutex_);
    if (!piece_ || piece_->job != job) return;  // a piece given up meanwhile
    Utterance& utterance = *piece_->utterance;
    utterance.samples.insert(utterance.samples.end(), samples.begin(), samples.end());
    utterance.synthesized += static_cast<std::int64_t>(samples.size());
    for (const synthesis::JobMark& word : words) {
        TextMark moved = word.Outward(piece_->Placement());
        moved.sample += piece_->firstSample;
        utterance.words.push_back(moved);
    }
}

void VoicePlayer::OnFinished(synthesis::JobId job) {
    threads::MutexLock lock(mutex_);
    if (!piece_ || piece_->job != job) return;
    if (piece_->end >= piece_->utterance->text.size()) piece_->utterance->synthesisDone = true;
    piece_.reset();
    RequestSpeech();
}

void VoicePlayer::OnFailed(synthesis::JobId job, synthesis::JobPosition from, const std::string& why) {
    threads::MutexLock lock(mutex_);
    if (!piece_ || piece_->job != job) return;
    failure_ = SpeechFailure{piece_->Placement().Outward(from), why};
    piece_.reset();
    queue_.clear();
    idleSince_ = std::chrono::steady_clock::now();
}

std::optional<SpeechFailure> VoicePlayer::Failed() const {
    threads::MutexLock lock(mutex_);
    return failure_;
}

void SDLCALL VoicePlayer::Fill(void* player, Uint8* stream, int bytes) {
    static_cast<VoicePlayer*>(player)->FillSamples(reinterpret_cast<std::int16_t*>(stream),
                                                   static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

void VoicePlayer::FillSamples(std::int16_t* out, std::size_t count) {
    std::size_t filled = 0;
    {
        threads::MutexLock lock(mutex_);
        while (filled < count && !queue_.empty()) {
            Utterance& utterance = *queue_.front();
            const std::size_t available = utterance.samples.size() - utterance.readPosition;
            const std::size_t take = std::min(available, count - filled);
            std::copy_n(utterance.samples.begin() + static_cast<std::ptrdiff_t>(utterance.readPosition), take,
                        out + filled);
            ApplyVolume(out + filled, take, settings_.volume);
            utterance.readPosition += take;
            utterance.played += static_cast<std::int64_t>(take);
            filled += take;
            // The word being heard is the last one whose speech has begun.
            while (!utterance.words.empty() && utterance.words.front().sample <= utterance.played) {
                wordPosition_ = utterance.heardPosition = utterance.words.front().position.At();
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
                if (queue_.empty()) idleSince_ = std::chrono::steady_clock::now();
            }
        }
        RequestSpeech();
    }
    std::fill(out + filled, out + count, std::int16_t{0});
}

}  // namespace speech
