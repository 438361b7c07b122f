#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "cli/say_options.h"
#include "platform/speech/wave_format.h"

/**
 * What file the command line asks for: its kind, from the extension (or
 * --type; for a folder of chapters, --type or MP3), and its format, from
 * --format or --sample-rate, --bits and --channels over the kind's
 * defaults (22050 Hz, or 48000 Hz for Opus; 16 bit; mono).
 */
namespace say {

struct OutputPlan {
    std::filesystem::path file; /**< "-" for standard output; the folder for a file per chapter named by its title */
    speech::SoundFileKind kind;
    speech::WaveFormat format;
    bool folder = false; /**< file is the folder to hold a file per chapter */
};

/** The kind of file an extension (".mp3", any case) stands for: .wav, .flac, .ogg or .oga, .opus, .mp3. */
std::optional<speech::SoundFileKind> KindOfExtension(std::string_view extension);

/** The extension of @p kind's files, as the user names it: ".mp3". */
std::string ExtensionOf(speech::SoundFileKind kind);

/** The format of one of the window's 36 format names ("48kHZ 16 Bit Stereo", any case). */
std::optional<speech::WaveFormat> FormatNamed(std::string_view name);

/** Whether @p plan writes to standard output. */
inline bool ToStandardOutput(const OutputPlan& plan) { return plan.file == "-"; }

/** The plan for options.output (which must be set). Throws SayError(BadUsage) for what no file can be. */
OutputPlan PlanOutput(const SayOptions& options);

}  // namespace say
