#pragma once

#include <string>
#include <vector>

#include "platform/synthesis/synthesis_service.h"
#include "voice_settings.h"

/**
 * What a text becomes when a voice speaks it, written down instead of
 * spoken: for learners who want to see a pronunciation, and for tests that
 * check what a text is read as without listening.
 */
namespace speech {

/**
 * The phonemes @p settings' voice speaks @p text with, in @p notation
 * (Phonemes or Ipa), a line per clause, in the order of the text. The text
 * is cut into pieces as for a file, written down by all the workers at once;
 * waits until every piece is done. A stretch that breaks the engine is
 * left out, as it would be from speech.
 */
std::vector<std::string> Transcribe(synthesis::SynthesisService& service, const std::u16string& text,
                                    const VoiceSettings& settings, synthesis::Transcription notation);

}  // namespace speech
