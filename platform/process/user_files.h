#pragma once

#include <filesystem>
#include <string>

/** The user's own files: where the XDG base directories put them, and reading one whole. */
namespace process {

/**
 * The user's folder that @p variable names (XDG_CONFIG_HOME, XDG_CACHE_HOME)
 * where it is an absolute path, else ~/@p fallback (".config", ".cache");
 * empty where neither is known.
 */
std::filesystem::path UserFolder(const char* variable, const char* fallback);

/**
 * Reads the whole of the regular file @p path into @p bytes through its
 * descriptor, without C++ streams (whose first use sets up the C++ locales,
 * which the window would carry for nothing). Returns 0, or the error number
 * of what failed (ENOENT for no file, EISDIR for a folder).
 */
int ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace process
