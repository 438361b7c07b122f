/*
 * Turns FFmpeg's errors into errno values, its own tags into EIO.
 */
#include "platform/encoding/frame_encoder.h"

#include <cerrno>

int ErrnoOf(int averror) { return averror < 0 && AVUNERROR(averror) < 4096 ? AVUNERROR(averror) : EIO; }
