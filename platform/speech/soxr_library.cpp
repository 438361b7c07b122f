#include "platform/speech/soxr_library.h"

#include "platform/process/shared_library.h"

namespace speech {

const Soxr* LoadSoxr() {
    // libsoxr 0.1 by its run-time name, as every distribution installs it.
    return process::LoadTable<Soxr>("libsoxr.so.0", [](const process::Library& library, Soxr& soxr) {
        return library.Find("soxr_create", soxr.create) && library.Find("soxr_process", soxr.process) &&
               library.Find("soxr_delete", soxr.destroy) && library.Find("soxr_io_spec", soxr.io_spec) &&
               library.Find("soxr_quality_spec", soxr.quality_spec);
    });
}

}  // namespace speech
