/*
 * Runs ffprobe and ffmpeg as programs and turns their output into values a test can compare.
 * ProbeMedia fills a map that NumberOf, TagOf and CoverCodec only search, so one probe serves many
 * checks. DecodedSamples takes the decoded sound from ffmpeg's standard output, and DecodedFrames
 * counts from that.
 */
#include "tests/support/media_probe.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/support/program_run.h"

std::map<std::string, std::string> ProbeMedia(const std::filesystem::path& file) {
    const ProgramRun probe = RunProgram(
        {"ffprobe", "-v", "error", "-show_chapters", "-show_format", "-show_streams", "-of", "flat", file.string()});
    std::map<std::string, std::string> facts;
    if (probe.status != 0) return facts;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);) {
        // The first equals sign ends the key, so a value may hold others: title="a=b" gives a=b.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        // Only the outer quotes go; escapes inside the value stay as ffprobe printed them.
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        facts[line.substr(0, equals)] = value;
    }
    return facts;
}

double NumberOf(const std::map<std::string, std::string>& facts, const std::string& key) {
    const auto found = facts.find(key);
    // A value that is present but does not start with a number gives 0, not NaN.
    return found == facts.end() ? std::nan("") : std::atof(found->second.c_str());
}

std::string TagOf(const std::map<std::string, std::string>& facts, const std::string& name) {
    for (const std::string& key : {"format.tags." + name, "streams.stream.0.tags." + name})
        if (const auto found = facts.find(key); found != facts.end()) return found->second;
    return "";
}

std::string CoverCodec(const std::map<std::string, std::string>& facts) {
    // Streams are numbered from 0 without gaps, so the first missing index ends the search.
    for (int stream = 0; facts.count("streams.stream." + std::to_string(stream) + ".index"); ++stream) {
        const std::string key = "streams.stream." + std::to_string(stream) + ".";
        const auto attached = facts.find(key + "disposition.attached_pic");
        if (attached != facts.end() && attached->second == "1") return facts.at(key + "codec_name");
    }
    return "";
}

std::optional<std::vector<std::int16_t>> DecodedSamples(const std::filesystem::path& file) {
    const ProgramRun decoded =
        RunProgram({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a", "-f", "s16le", "-"});
    if (decoded.status != 0) return std::nullopt;
    // Two bytes make a sample, and an odd last byte is dropped: 7 bytes give 3 samples.
    std::vector<std::int16_t> samples(decoded.out.size() / 2);
    std::memcpy(samples.data(), decoded.out.data(), samples.size() * 2);
    return samples;
}

long long DecodedFrames(const std::filesystem::path& file, int channels) {
    const auto samples = DecodedSamples(file);
    // 96000 samples in 2 channels are 48000 frames; channels must be the file's own count, not
    // zero.
    return samples ? static_cast<long long>(samples->size()) / channels : -1;
}
