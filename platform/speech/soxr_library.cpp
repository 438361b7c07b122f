#include "platform/speech/soxr_library.h"

#include "platform/process/shared_library.h"

namespace speech {

namespace {

const Soxr* Load() {
    // libsoxr 0.1 by its run-time name, as every distribution installs it.
    const process::Library library("libsoxr.so.0");
    if (!library) return nullptr;
    static Soxr soxr;
    const bool found = library.Find("soxr_create", soxr.create) && library.Find("soxr_process", soxr.process) &&
                       library.Find("soxr_delete", soxr.destroy) && library.Find("soxr_io_spec", soxr.io_spec) &&
                       library.Find("soxr_quality_spec", soxr.quality_spec);
    return found ? &soxr : nullptr;
}

}  // namespace

const Soxr* LoadSoxr() {
    static const Soxr* const soxr = Load();
    return soxr;
}

}  // namespace speech
