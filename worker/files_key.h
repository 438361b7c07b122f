#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace worker {

/**
 * A short key (16 hexadecimal digits) for the state of @p paths: each file
 * among them, or under them where one is a folder, by its path, size and
 * time of last change. Any file added, removed, replaced or changed gives
 * another key (but for the rare hash collision); the same files unchanged
 * give the same key in any process. Paths that do not exist count as such.
 */
std::string FilesKey(const std::vector<std::filesystem::path>& paths);

}  // namespace worker
