#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/automation_object.h"
#include "engine/text_list.h"

/** Told of the word being spoken: (finished, position, length); finished is true once, at the end. */
using ProgressCallback = std::function<void(bool finished, std::int32_t position, std::int32_t length)>;

/** What became of a wave export besides its result. */
struct ExportReport {
    std::int32_t skipped = 0; /**< stretches of the text that broke the engine, left out */
    /**
     * Why the file was not written: the system's error number (errno), -1
     * when no voice was installed, -2 when the speech could not be finished;
     * 0 for a file written.
     */
    std::int32_t error = 0;
};

/**
 * VoiceEngine: the program's speech object. It owns one speech voice
 * ("SAPI.SpVoice") in voiceObject and offers the window everything it asks of
 * speech. Every operation reads voiceObject afresh, so once the voice has been
 * replaced (ResetVoice) all later calls, also those of an operation still
 * running, reach the new voice.
 *
 * No operation reports a failure: a missing voice or a failed call gives zero
 * results, and the operations go on with them.
 */
class VoiceEngine {
public:
    /** An engine with an empty voice holder; Initialize creates the voice. */
    VoiceEngine() = default;

    /** A second engine holding the same voice object, with one more reference. */
    VoiceEngine(const VoiceEngine& other);
    VoiceEngine& operator=(const VoiceEngine&) = delete;

    /** Releases the voice object. */
    ~VoiceEngine();

    /** Creates the voice from "SAPI.SpVoice"; the outcome is not looked at. */
    void Initialize();

    /** Empties @p list, then fills it with one description per installed voice, in the voices' order. */
    void ListVoices(TextList& list);

    /**
     * Makes the first voice whose description equals @p description byte for
     * byte (letter case and blanks count) the voice in use: 1. When none
     * matches, the voice stays as it was: 0.
     */
    std::int32_t SelectVoice(std::string_view description);

    /** Hands a rate (a slider position) to the voice; no range is checked. */
    void SetRate(std::int32_t rate);

    /** Hands a volume (a slider position) to the voice; no range is checked. */
    void SetVolume(std::int32_t volume);

    /**
     * Replaces the voice by a new one with the speech service's defaults,
     * which ends whatever the old one was speaking. When no new voice can be
     * created, the old one stays and goes on speaking.
     */
    void ResetVoice();

    /**
     * Reads @p text aloud and returns when the voice has finished: starts the
     * voice without waiting, then polls its status every 100 ms, telling
     * @p progress of each change of the word being spoken (only when
     * @p reportWords) and dispatching the window's pending events between
     * polls, so that any command, another read included, can run meanwhile.
     * Ends when the voice reports it is done, or when its status can no
     * longer be had at all (no voice); then @p progress is told once more,
     * with finished true and the last word seen. Returns 1 when the voice
     * took the text, else 0.
     */
    std::int32_t SpeakTracked(std::string_view text, const ProgressCallback& progress, bool reportWords);

    /** What SpeakTracked calls between polls to let the window handle its pending events. */
    void SetEventDispatcher(std::function<void()> dispatch);

    /**
     * Speaks @p text into the WAV file @p fileName in the format OutputFormatCode
     * names, with the window's rate, volume and voice, and returns when the file
     * is written. The voice is replaced before (which ends any reading) and
     * after (a fresh voice with the defaults). Returns 1 only when the file was
     * created, fully written and closed; else 0 (an existing file is then left
     * as it was). @p report, if given, receives how many stretches of the text
     * could not be spoken into it (they broke the speech engine) and why a
     * file was not written. The window
     * takes no input meanwhile; only the wait dispatcher runs, while the file
     * is being written.
     */
    std::int32_t ExportWave(std::string_view fileName, std::string_view text, ExportReport* report = nullptr);

    /** What ExportWave runs, every few milliseconds while it waits for the file, to keep the window painted. */
    void SetWaitDispatcher(std::function<void()> dispatch);

    /**
     * What ExportWave calls while it waits for the file, every few
     * milliseconds, with the share of the text spoken into it so far (0..1).
     */
    void SetExportProgress(std::function<void(double share)> progress);

    /** What ExportWave calls to hand the window's rate, volume and voice to the fresh voice. */
    void SetVoiceSettingsApplier(std::function<void()> apply);

    /** Continues the voice's held output. */
    void ResumeSpeech();

    /** Holds the voice's output. */
    void PauseSpeech();

    /**
     * Ends the voice's speech if its output is held. For when the window has
     * been closed: nothing could continue that speech any more, and the
     * program would wait for it for ever. Speech that is playing goes on.
     */
    void EndPausedSpeech();

    AutomationObject voiceObject;

private:
    /** Reads one number from a status object of its own, released at once; 0 when there is none. */
    double ReadStatusNumber(std::string_view member) const;

    std::function<void()> dispatchEvents_;
    std::function<void()> dispatchWhileWaiting_;
    std::function<void()> applyVoiceSettings_;
    std::function<void(double share)> exportProgress_;
};
