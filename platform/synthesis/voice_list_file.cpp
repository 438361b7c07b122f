#include "platform/synthesis/voice_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process/log.h"
#include "platform/process/user_files.h"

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

// Fills @p bytes from where @p descriptor stands; false when the file ends first.
bool ReadWhole(int descriptor, std::span<std::uint8_t> bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t got = read(descriptor, bytes.data() + at, bytes.size() - at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += static_cast<std::size_t>(got);
    }
    return true;
}

// Closes the file it was given when it goes.
struct OpenFile {
    explicit OpenFile(const std::filesystem::path& file) : descriptor(open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (descriptor >= 0) close(descriptor);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int descriptor;
};

}  // namespace

std::filesystem::path VoiceListFile(std::string_view worker) {
    const std::filesystem::path folder = process::UserFolder("XDG_CACHE_HOME", ".cache");
    return folder.empty() ? folder : folder / "tessavo" / (std::string(worker) + ".voices");
}

std::optional<std::vector<VoiceInfo>> KeptVoiceList(const std::filesystem::path& file, std::string_view key) {
    // Read through the file itself rather than a stream: a stream's first use
    // sets up the C++ locales, which the window would carry for nothing.
    const OpenFile in(file);
    struct stat status {};
    if (in.descriptor < 0 || fstat(in.descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    const std::string header = Header(key);
    if (size < header.size() || size > kLargestFile) return std::nullopt;
    std::string start(header.size(), '\0');
    if (!ReadWhole(in.descriptor, {reinterpret_cast<std::uint8_t*>(start.data()), start.size()}) || start != header)
        return std::nullopt;
    FrameReader reader;
    const std::size_t rest = static_cast<std::size_t>(size) - header.size();
    if (!ReadWhole(in.descriptor, reader.Space(rest))) return std::nullopt;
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
