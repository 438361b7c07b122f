#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

/**
 * A recording stand-in for "SAPI.SpVoice", registered in the automation
 * runtime in place of the real speech service, so that tests can see the
 * exact calls the engine makes and script what the voice answers.
 *
 * Every call reaching a fake object is logged as one line:
 *   "new SpVoice#1", "SpVoice#1.GetVoices", "Voices.Count", "Voices.Item(0)",
 *   "Token(English).GetDescription", "SpVoice#1.Voice=Token(English) byref",
 *   "SpVoice#1.Rate=5", "SpVoice#1.Pause", "Status.RunningState", ...
 */
struct RecordingVoiceService {
    /** What a voice's status says in one poll: the running state and the word. */
    struct StatusStep {
        double runningState;
        double wordPosition = 0;
        double wordLength = 0;
    };

    /** Descriptions of the installed voices, in collection order; nullopt: unreadable. */
    std::vector<std::optional<std::string>> voices;
    /** Creations of "SAPI.SpVoice" fail from this one on (1-based); 0: never. */
    int failCreationsFrom = 0;
    /** Every member of every fake object fails. */
    bool everyCallFails = false;
    /** What "Speak" returns (a stream number); 0: it fails. */
    int speakResult = 1;
    /**
     * Per voice number (1, 2, ...): what its status says. Each read of
     * "RunningState" moves to the next step; the word is that of the step
     * last moved to. After its last step, or without a script, a voice is
     * done (1) with the word of its last step.
     */
    std::map<int, std::vector<StatusStep>> statusScripts;
    std::map<int, std::size_t> statusReads;

    std::vector<std::string> log;
    int creations = 0;
    int liveObjects = 0;

    /** Registers the fake as "SAPI.SpVoice"; the runtime must be up. */
    void Register();

    /** Log lines starting with @p prefix, in order. */
    std::vector<std::string> Calls(const std::string& prefix = "") const;
};
