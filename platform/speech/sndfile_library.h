#pragma once

#include <sndfile.h>

/**
 * The part of libsndfile that writes and reads sound files, loaded from
 * libsndfile when a file is first written or checked rather than when the
 * program starts.
 *
 * libsndfile brings the FLAC, Vorbis, Opus, MPEG and LAME libraries with
 * it. Loaded at start-up they held back every window and every command,
 * and stayed in the memory of a window that only ever reads aloud.
 */
namespace speech {

/** libsndfile's functions, with libsndfile's own signatures and names (without "sf_"). */
struct SndFile {
    decltype(&sf_open) open;
    decltype(&sf_open_fd) open_fd;
    decltype(&sf_close) close;
    decltype(&sf_command) command;
    decltype(&sf_set_string) set_string;
    decltype(&sf_error) error;
    decltype(&sf_readf_short) readf_short;
    decltype(&sf_writef_short) writef_short;
};

/**
 * Loads libsndfile on the first call and returns its functions, the same
 * table on every call; nullptr when the library or one of the functions
 * cannot be loaded (noted under TESSAVO_DEBUG). Safe from any thread.
 */
const SndFile* LoadSndFile();

}  // namespace speech
