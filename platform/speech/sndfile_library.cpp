/*
 * Fills a table of libsndfile's functions by symbol name, for the code that writes and checks
 * sound files.
 */
#include "platform/speech/sndfile_library.h"

#include "platform/process/shared_library.h"

namespace speech {

const SndFile* LoadSndFile() {
    // libsndfile 1.x by its run-time name, as every distribution installs it.
    return process::LoadTable<SndFile>("libsndfile.so.1", [](const process::Library& library, SndFile& sndfile) {
        // Each name must be paired with its own member: sf_close and sf_error have the same
        // signature, so swapping them would still compile.
        return library.Find("sf_open", sndfile.open) && library.Find("sf_open_fd", sndfile.open_fd) &&
               library.Find("sf_close", sndfile.close) && library.Find("sf_command", sndfile.command) &&
               library.Find("sf_set_string", sndfile.set_string) && library.Find("sf_error", sndfile.error) &&
               library.Find("sf_readf_short", sndfile.readf_short) &&
               library.Find("sf_writef_short", sndfile.writef_short);
    });
}

}  // namespace speech
