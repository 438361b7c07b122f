#include "speech_classes.h"

#include "audio_output.h"
#include "platform/automation/registry.h"
#include "sp_voice.h"
#include "synthesis_thread.h"

namespace speech {

automation::Status RegisterSpeechClasses() {
    // Touching the synthesis thread now starts espeak-ng in the background,
    // while the caller goes on with its own start-up.
    SynthesisThread::Instance();
    return automation::RegisterClass(u"SAPI.SpVoice", [](automation::Ref<automation::Object>* created) {
        *created = automation::MakeRef<SpVoice>();
        return automation::Status::Ok;
    });
}

void ShutdownSpeechService() {
    SynthesisThread::Instance().Stop();
    ShutdownAudio();
}

}  // namespace speech
