/*
 * Turns the output options into one checked OutputPlan, or throws a BadUsage error that says what
 * does not fit. PlanOutput settles the kind first, because the default rate and the options
 * allowed depend on it. It then builds the format in layers: the defaults, a named format over
 * them, single values over that. KindOfExtension serves both file names and --type, and
 * FormatNamed searches by building each format's name and comparing.
 */
#include "cli/output_plan.h"

#include "cli/say_error.h"
#include "cli/translation.h"
#include "platform/text/lower_case.h"

namespace say {

namespace {

// The window's name of a PCM format: "11kHZ 8 Bit Mono" for 11025 Hz, 8 bit, mono.
std::string FormatName(const speech::WaveFormat& format) {
    // The division drops the remainder, so 22050 Hz is named "22kHZ"; FormatNamed compares against
    // this exact text, spaces included.
    return std::to_string(format.rate / 1000) + "kHZ " + std::to_string(format.bits) + " Bit " +
           (format.channels == 2 ? "Stereo" : "Mono");
}

// The window's 36 formats are the audio format types 4 to 39.
constexpr int kFirstFormatType = 4;
constexpr int kLastFormatType = 39;

}  // namespace

std::string ExtensionOf(speech::SoundFileKind kind) {
    switch (kind) {
    case speech::SoundFileKind::Wav: return ".wav";
    case speech::SoundFileKind::Flac: return ".flac";
    case speech::SoundFileKind::Vorbis: return ".ogg";
    case speech::SoundFileKind::Opus: return ".opus";
    case speech::SoundFileKind::Mp3: return ".mp3";
    case speech::SoundFileKind::M4b: return ".m4b";
    }
    // Reached only for a value that is none of the cases; with no default case, a compiler can
    // warn when a new kind is left out above.
    return "";
}

// The dot is part of what is compared, so "mp3" or an empty extension gives none. ".oga" and
// ".m4a" are accepted as well, though ExtensionOf gives ".ogg" and ".m4b" for their kinds.
std::optional<speech::SoundFileKind> KindOfExtension(std::string_view extension) {
    const std::string lower = text::LowerCase(extension);
    if (lower == ".wav") return speech::SoundFileKind::Wav;
    if (lower == ".flac") return speech::SoundFileKind::Flac;
    if (lower == ".ogg" || lower == ".oga") return speech::SoundFileKind::Vorbis;
    if (lower == ".opus") return speech::SoundFileKind::Opus;
    if (lower == ".mp3") return speech::SoundFileKind::Mp3;
    if (lower == ".m4b" || lower == ".m4a") return speech::SoundFileKind::M4b;
    return std::nullopt;
}

std::optional<speech::WaveFormat> FormatNamed(std::string_view name) {
    const std::string lower = text::LowerCase(name);
    for (int type = kFirstFormatType; type <= kLastFormatType; ++type) {
        // Dereferenced without a test: every type from kFirstFormatType to kLastFormatType must
        // have a format.
        const speech::WaveFormat format = *speech::WaveFormatOfType(type);
        if (text::LowerCase(FormatName(format)) == lower) return format;
    }
    return std::nullopt;
}

OutputPlan PlanOutput(const SayOptions& options) {
    OutputPlan plan;
    plan.file = *options.output;
    plan.folder = options.outputFolder;
    std::optional<speech::SoundFileKind> kind;
    if (options.type) {
        // --type is given without a dot, "mp3" becoming ".mp3" here. It goes before the folder's
        // default and the file's own extension.
        kind = KindOfExtension("." + *options.type);
        if (!kind)
            throw SayError(
                ExitStatus::BadUsage,
                Worded(T("no kind of file is called \"%s\": use wav, flac, ogg, opus, mp3 or m4b"), {*options.type}));
    } else if (plan.folder) {
        kind = speech::SoundFileKind::Mp3;
    } else {
        // The name "-" has no extension to go by, so standard output is WAV unless --type says
        // otherwise.
        kind = ToStandardOutput(plan) ? speech::SoundFileKind::Wav : KindOfExtension(plan.file.extension().string());
        if (!kind)
            throw SayError(
                ExitStatus::BadUsage,
                Worded(T("cannot tell the kind of file from the name %s: use .wav, .flac, .ogg, .opus, .mp3 or "
                         ".m4b, or --type"),
                       {plan.file.string()}));
    }
    // Each branch above has set a kind or thrown, so there is one to read here.
    plan.kind = *kind;
    // MP4 keeps its index at the end and points back into the file: a pipe cannot take it.
    if (plan.kind == speech::SoundFileKind::M4b && ToStandardOutput(plan))
        throw SayError(ExitStatus::BadUsage, T("an .m4b file cannot be written to standard output: name a file"));
    plan.format = {*kind == speech::SoundFileKind::Opus ? 48000 : 22050, 16, 1};
    if (options.format) {
        const auto named = FormatNamed(*options.format);
        if (!named)
            throw SayError(ExitStatus::BadUsage,
                           Worded(T("no format is called \"%s\" (they are named like \"48kHZ 16 Bit Stereo\")"),
                                  {*options.format}));
        // Replaces rate, depth and channels together; the single options below still win, so
        // "48kHZ 16 Bit Stereo" with --channels 1 keeps its rate and depth but is mono.
        plan.format = *named;
    }
    const bool pcm = plan.kind == speech::SoundFileKind::Wav || plan.kind == speech::SoundFileKind::Flac;
    // The compressed kinds have no sample size of their own: a depth asked of one is refused, not ignored.
    if (!pcm && (options.bits || options.format))
        throw SayError(ExitStatus::BadUsage, Worded(T("%s applies only to .wav and .flac files, not to %s files"),
                                                    {options.bits ? "--bits" : "--format", ExtensionOf(plan.kind)}));
    if (options.sampleRate) plan.format.rate = *options.sampleRate;
    if (options.bits) plan.format.bits = *options.bits;
    if (options.channels) plan.format.channels = *options.channels;
    // Tested last, once --format and --sample-rate have both had their say about the rate.
    if (!speech::KindTakesRate(plan.kind, plan.format.rate))
        throw SayError(ExitStatus::BadUsage, Worded(T("%s files cannot have a sample rate of %s Hz"),
                                                    {ExtensionOf(plan.kind), std::to_string(plan.format.rate)}));
    return plan;
}

}  // namespace say
