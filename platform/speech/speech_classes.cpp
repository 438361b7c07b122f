#include "speech_classes.h"

#include "audio_output.h"
#include "platform/automation/registry.h"
#include "file_stream.h"
#include "sp_voice.h"
#include "platform/synthesis/synthesis_service.h"

namespace speech {

automation::Status RegisterSpeechClasses() {
    // Touching the pool now starts the first synthesis worker in the
    // background, while the caller goes on with its own start-up.
    synthesis::TheSynthesis();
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
