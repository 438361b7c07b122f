#pragma once

#include <soxr.h>

/**
 * The part of libsoxr that resamples speech for a file of another rate,
 * loaded when such a file is first written rather than when the program
 * starts.
 *
 * libsoxr brings GNU OpenMP with it: loaded at start-up, both were mapped
 * into every window and every command that never writes such a file.
 */
namespace speech {

/** libsoxr's functions, with libsoxr's own signatures and names without "soxr_" (soxr_delete as destroy). */
struct Soxr {
    decltype(&soxr_create) create;
    decltype(&soxr_process) process;
    decltype(&soxr_delete) destroy;
    decltype(&soxr_io_spec) io_spec;
    decltype(&soxr_quality_spec) quality_spec;
};

/**
 * Loads libsoxr on the first call and returns its functions, the same table
 * on every call; nullptr when the library or one of the functions cannot be
 * loaded (noted under TESSAVO_DEBUG). Safe from any thread.
 */
const Soxr* LoadSoxr();

}  // namespace speech
