#pragma once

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
    /** Descriptions of the installed voices, in collection order; nullopt: unreadable. */
    std::vector<std::optional<std::string>> voices;
    /** Creations of "SAPI.SpVoice" fail from this one on (1-based); 0: never. */
    int failCreationsFrom = 0;
    /** Every member of every fake object fails. */
    bool everyCallFails = false;

    std::vector<std::string> log;
    int creations = 0;
    int liveObjects = 0;

    /** Registers the fake as "SAPI.SpVoice"; the runtime must be up. */
    void Register();

    /** Log lines starting with @p prefix, in order. */
    std::vector<std::string> Calls(const std::string& prefix = "") const;
};
