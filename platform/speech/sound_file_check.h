#pragma once

#include <filesystem>

#include "platform/speech/wave_format.h"

/** Whether a sound file that is there is whole, for a job that goes on where an interrupted one stopped. */
namespace speech {

/**
 * Whether @p file is a whole sound file of @p kind with sound in it: read
 * by libsndfile to its length (a WAV file as long as its header says); an
 * M4B file's boxes fill the file exactly and hold its header and its sound
 * (ftyp, moov, mdat).
 */
bool SoundFileIsWhole(const std::filesystem::path& file, SoundFileKind kind);

}  // namespace speech
