#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_speech.h"
#include "platform/synthesis/synthesis_service.h"
#include "voice_settings.h"

/**
 * What a text becomes when a voice speaks it, written down instead of
 * spoken: for learners who want to see a pronunciation, and for tests that
 * check what a text is read as without listening.
 */
namespace speech {

/** What a text is spoken as: a line per clause; and, when it cannot all be written down, why and from where. */
struct Transcript {
    std::vector<std::string> lines;
    std::optional<SpeechFailure> failure;
};

/**
 * The phonemes @p settings' voice speaks @p text with, in @p notation
 * (Phonemes or Ipa), in the order of the text. The text is cut into pieces
 * as for a file, written down by all the workers at once; waits until every
 * piece is done. A stretch that breaks the engine is left out, as it would
 * be from speech; a piece that cannot be written down at all fails the
 * transcript, which then holds what came before it.
 */
Transcript Transcribe(synthesis::SynthesisService& service, const std::u16string& text, const VoiceSettings& settings,
                      synthesis::Transcription notation);

}  // namespace speech
