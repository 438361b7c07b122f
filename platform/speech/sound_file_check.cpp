#include "platform/speech/sound_file_check.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <string>

#include "platform/speech/sndfile_library.h"

namespace speech {

namespace {

// Whether the MP4 file's top-level boxes follow one another to its very end, with the ones a player needs.
bool Mp4IsWhole(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) return false;
    std::set<std::string> boxes;
    std::uintmax_t at = 0;
    while (at < size) {
        unsigned char header[16];
        if (size - at < 8 || !in.seekg(static_cast<std::streamoff>(at)) || !in.read(reinterpret_cast<char*>(header), 8))
            return false;
        std::uint64_t length = 0;
        for (int i = 0; i < 4; ++i) length = (length << 8) | header[i];
        if (length == 1) {  // a 64-bit length follows the type
            if (!in.read(reinterpret_cast<char*>(header + 8), 8)) return false;
            length = 0;
            for (int i = 8; i < 16; ++i) length = (length << 8) | header[i];
        }
        if (length == 0) length = size - at;  // to the end of the file
        if (length < 8 || length > size - at) return false;
        if (boxes.empty() && std::string(reinterpret_cast<char*>(header + 4), 4) != "ftyp") return false;
        boxes.insert(std::string(reinterpret_cast<char*>(header + 4), 4));
        at += length;
    }
    return boxes.count("moov") && boxes.count("mdat");
}

// Whether the WAV file is as long as its header says: RIFF's 32-bit length, or RF64's 64-bit one in its ds64
// chunk. libsndfile reads a WAV file cut short as far as it goes.
bool WavIsWhole(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    unsigned char header[28] = {};
    if (error || !in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    const auto number = [&header](int at, int bytes) {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | header[at + i];
        return value;
    };
    const std::string kind(reinterpret_cast<char*>(header), 4);
    if (kind == "RIFF") return number(4, 4) + 8 == size;
    return kind == "RF64" && std::string(reinterpret_cast<char*>(header + 12), 4) == "ds64" &&
           number(20, 8) + 8 == size;
}

}  // namespace

bool SoundFileIsWhole(const std::filesystem::path& file, SoundFileKind kind) {
    if (kind == SoundFileKind::M4b) return Mp4IsWhole(file);
    if (kind == SoundFileKind::Wav && !WavIsWhole(file)) return false;
    const SndFile* sndfile = LoadSndFile();
    if (!sndfile) return false;
    SF_INFO info{};
    SNDFILE* sound = sndfile->open(file.c_str(), SFM_READ, &info);
    if (!sound) return false;
    // Read to the end: a file cut short reads short, or fails.
    static thread_local short block[8192];
    sf_count_t read = 0;
    for (sf_count_t got; (got = sndfile->readf_short(sound, block, 8192 / std::max(info.channels, 1))) > 0;)
        read += got;
    sndfile->close(sound);
    return info.frames > 0 && read >= info.frames;
}

}  // namespace speech
