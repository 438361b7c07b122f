#pragma once

/**
 * Notes for whoever looks into the program's behaviour: what the speech
 * service refused or went through (a value out of range, a worker that died
 * and was replaced). Written to standard error, one line each, only when
 * the environment variable TESSAVO_DEBUG is set; otherwise nothing is done.
 */
namespace logging {

/** Whether notes are written (TESSAVO_DEBUG is set). */
bool Enabled();

/** Writes one note, printf-style, prefixed with the program's name ("tessavo: "), if notes are written. */
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));

/**
 * Tells the user something the speech service went through (a stretch of
 * text skipped, synthesis unavailable): one line on standard error, always,
 * prefixed like a note.
 */
void Tell(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace logging
