#include "platform/synthesis/voice_list_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/process/log.h"

namespace synthesis {

namespace {

// The first line of every such file; the key is the second.
constexpr std::string_view kHeading = "Tessavo voice list 1\n";
// Far beyond any engine's list (espeak-ng's is 6 KB): a larger file is not one of ours.
constexpr std::uintmax_t kLargestFile = kMaxFrameBytes + 4096;

std::string Header(std::string_view key) { return std::string(kHeading) + std::string(key) + "\n"; }

bool WriteWhole(int descriptor, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t written = write(descriptor, bytes.data() + at, bytes.size() - at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::filesystem::path VoiceListFile(std::string_view worker) {
    std::filesystem::path folder;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        folder = std::filesystem::path(home) / ".cache";
    else
        return {};
    return folder / "tessavo" / (std::string(worker) + ".voices");
}

std::optional<std::vector<VoiceInfo>> KeptVoiceList(const std::filesystem::path& file, std::string_view key) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kLargestFile) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string header = Header(key);
    std::string start(header.size(), '\0');
    if (!in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != header) return std::nullopt;
    FrameReader reader;
    const std::size_t rest = static_cast<std::size_t>(size) - header.size();
    std::span<std::uint8_t> space = reader.Space(rest);
    if (!in.read(reinterpret_cast<char*>(space.data()), static_cast<std::streamsize>(rest))) return std::nullopt;
    reader.Received(rest);
    // One list filling the rest of the file: one cut short or run on is not trusted.
    Message message;
    if (reader.Next(message) != FrameReader::Result::Message || reader.Unread() != 0 ||
        !std::holds_alternative<Voices>(message))
        return std::nullopt;
    return std::get<Voices>(std::move(message)).voices;
}

void KeepVoiceList(const std::filesystem::path& file, std::string_view key, const std::vector<VoiceInfo>& voices) {
    if (file.empty() || key.find('\n') != std::string_view::npos) return;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        logging::Note("cannot keep the voice list in %s: %s", file.c_str(), std::strerror(errno));
        return;
    }
    const std::string header = Header(key);
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    Encode(Voices{voices}, bytes);
    const bool written = WriteWhole(descriptor, bytes);
    const bool closed = close(descriptor) == 0;
    if (!written || !closed || rename(temporary.c_str(), file.c_str()) != 0) {
        logging::Note("cannot keep the voice list in %s: %s", file.c_str(), std::strerror(errno));
        unlink(temporary.c_str());
    }
}

}  // namespace synthesis
