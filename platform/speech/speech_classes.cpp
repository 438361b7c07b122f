/*
 * Makes the speech objects creatable by name: each registration pairs a class name with a factory
 * that stores a new object in the caller's reference, and shutdown is passed on to the audio
 * output.
 */
#include "speech_classes.h"

#include "audio_output.h"
#include "platform/automation/registry.h"
#include "file_stream.h"
#include "sp_voice.h"

namespace speech {

automation::Status RegisterSpeechClasses() {
    // The factories capture nothing, so they depend on no state of this function after it returns.
    automation::RegisterClass(u"SAPI.SpFileStream", [](automation::Ref<automation::Object>* created) {
        *created = automation::MakeRef<SpFileStream>();
        return automation::Status::Ok;
    });
    automation::RegisterClass(u"SAPI.SpAudioFormat", [](automation::Ref<automation::Object>* created) {
        *created = automation::MakeRef<SpAudioFormat>();
        return automation::Status::Ok;
    });
    return automation::RegisterClass(u"SAPI.SpVoice", [](automation::Ref<automation::Object>* created) {
        *created = automation::MakeRef<SpVoice>();
        return automation::Status::Ok;
    });
}

void ShutdownSpeechService() { ShutdownAudio(); }

}  // namespace speech
