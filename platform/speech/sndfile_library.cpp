#include "platform/speech/sndfile_library.h"

#include "platform/process/shared_library.h"

namespace speech {

namespace {

// The run-time name of libsndfile 1.x, as every distribution installs it.
constexpr const char* kLibrary = "libsndfile.so.1";

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    return process::FindFunction(library, kLibrary, name, function);
}

const SndFile* Load() {
    void* library = process::LoadLibrary(kLibrary);
    if (!library) return nullptr;
    static SndFile sndfile;
    const bool found = Find(library, "sf_open", sndfile.open) && Find(library, "sf_open_fd", sndfile.open_fd) &&
                       Find(library, "sf_close", sndfile.close) && Find(library, "sf_command", sndfile.command) &&
                       Find(library, "sf_set_string", sndfile.set_string) && Find(library, "sf_error", sndfile.error) &&
                       Find(library, "sf_readf_short", sndfile.readf_short) &&
                       Find(library, "sf_writef_short", sndfile.writef_short);
    return found ? &sndfile : nullptr;
}

}  // namespace

const SndFile* LoadSndFile() {
    static const SndFile* const sndfile = Load();
    return sndfile;
}

}  // namespace speech
