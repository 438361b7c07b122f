#pragma once

#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

/**
 * What ffprobe says of a media file's format, streams and chapters, as its
 * flat output's keys and values: "format.tags.title" -> "春天的故事",
 * "chapters.chapter.0.start_time" -> "1.000000". Empty when it cannot read
 * the file.
 */
std::map<std::string, std::string> ProbeMedia(const std::filesystem::path& file);

/** The value of @p key in @p facts as a number; NaN where it is missing. */
double NumberOf(const std::map<std::string, std::string>& facts, const std::string& key);

/** The file's tag @p name: the container's (MP3, MP4), else its first stream's (Ogg's Vorbis comments). */
std::string TagOf(const std::map<std::string, std::string>& facts, const std::string& name);

/** The codec of the picture attached to the file as its cover ("png", "mjpeg"); empty when it has none. */
std::string CoverCodec(const std::map<std::string, std::string>& facts);

/** The interleaved 16-bit samples FFmpeg decodes from @p file's sound; none when it cannot. */
std::optional<std::vector<std::int16_t>> DecodedSamples(const std::filesystem::path& file);

/** The frames of @p channels FFmpeg decodes from @p file's sound; -1 when it cannot. */
long long DecodedFrames(const std::filesystem::path& file, int channels);
