#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

/** All the bytes of @p file; empty where it cannot be read. */
inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
