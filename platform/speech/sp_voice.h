#pragma once

#include <memory>
#include <optional>

#include "file_speech.h"
#include "platform/automation/object.h"
#include "voice_player.h"
#include "sound_file_writer.h"
#include "voice_settings.h"
#include "voice_status.h"

/**
 * "SAPI.SpVoice": a voice that speaks with one of the installed voices.
 *
 * Members:
 *   "GetVoices"   method, returns the voice collection (see voice_tokens.h)
 *   "Voice"       get: the current voice's token; put by reference: a token
 *   "Rate"        get / put, integer -10..10 (values beyond are clamped)
 *   "Volume"      get / put, integer 0..100 (values beyond are clamped)
 *   "Status"      get, a status snapshot (see voice_status.h)
 *   "Speak"       method (text, flags): queues the text and returns its
 *                 stream number (1, 2, ...); with flag 1 (asynchronous) at
 *                 once, otherwise once it has been spoken. Fails when there
 *                 is no sound output at all, or when the voice speaks into
 *                 a file stream that is not open (it then stays done).
 *   "WaitUntilDone" method (milliseconds, -1: no limit): true once all that
 *                 is queued has been spoken, false when the time ran out
 *   "AudioOutputStream" put by reference: an SpFileStream; later speech goes
 *                 into its file, as fast as the engine goes (see file_stream.h)
 *   "Pause"       method: holds the voice's output at once
 *   "Resume"      method: continues it from the same sample
 *   "Paused"      get, Boolean: whether the output is held (Pause without Resume)
 *
 * A new voice speaks with the first installed voice in the user's order, at
 * rate 0 and volume 100. Rate, volume and voice changed while it speaks
 * are heard at once. Releasing the last reference ends
 * whatever it is speaking, at once.
 */
namespace speech {

class SpVoice final : public automation::Object {
public:
    SpVoice();
    ~SpVoice() override;

    const automation::TypeInfo& Type() const override;
    automation::Status Invoke(automation::MemberId id, automation::InvokeKind kind,
                              automation::DispatchParameters& parameters, automation::Variant* result) override;

private:
    /** The voice in use; the first installed one until a token is put. */
    std::optional<VoiceInfo> CurrentVoice() const;
    VoiceSettings Settings() const;
    /** Hands the current voice, rate and volume to the player, for the speech synthesized next. */
    void ApplySettings();
    /** Queues @p text for the sound card, or for the file once an output stream is set; false when it cannot go there.
     */
    bool Speak(std::u16string text);
    /** Whether everything queued has been heard or written. */
    bool Done() const;
    /** Waits until Done, or for @p milliseconds (-1: no limit), dispatching the caller's housekeeping meanwhile. */
    bool WaitUntilDone(std::int32_t milliseconds) const;

    std::optional<VoiceInfo> chosenVoice_;
    int rate_ = 0;
    int volume_ = kMaximumVolume;
    std::int32_t streams_ = 0;
    std::shared_ptr<VoicePlayer> player_;
    bool toFile_ = false;                   /**< an output stream was set: later speech goes into its file */
    std::shared_ptr<SoundFileWriter> file_; /**< that stream's file; none when the stream is not open */
    std::shared_ptr<FileSpeech> fileSpeech_;
};

}  // namespace speech
