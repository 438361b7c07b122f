#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/synthesis/protocol.h"

/**
 * An engine's voice list kept on disk between runs, under the key its
 * worker gave for it (Hello::voicesKey): while nothing the list is made of
 * has changed, a program takes it from there instead of waiting for a
 * worker to read it again.
 */
namespace synthesis {

/**
 * Where the voice list of the engine whose worker is called @p worker is
 * kept: "<worker>.voices" in $XDG_CACHE_HOME/tessavo, else in
 * ~/.cache/tessavo; empty when neither folder is known.
 */
std::filesystem::path VoiceListFile(std::string_view worker);

/**
 * The list @p file keeps under @p key; none when it keeps another key's, or
 * nothing, or is not such a file whole.
 */
std::optional<std::vector<VoiceInfo>> KeptVoiceList(const std::filesystem::path& file, std::string_view key);

/**
 * Keeps @p voices in @p file under @p key, in place of what it kept, making
 * its folder if need be. The file is replaced whole or not at all; one that
 * cannot be written is only noted (TESSAVO_DEBUG).
 */
void KeepVoiceList(const std::filesystem::path& file, std::string_view key, const std::vector<VoiceInfo>& voices);

}  // namespace synthesis
