#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace process {

/**
 * Releases the pages of files mapped read-only into this process whose path
 * @p released accepts (a font, say): the process stops holding them, they
 * stay in the system's file cache, and a later read maps back only what it
 * touches. Safe to call at any time on any such mapping: its contents are
 * the file's. A mapping that holds pages of its own (written while it was
 * writable) is left as it is, since those would be lost.
 *
 * Reading a few bytes of a mapped file makes the kernel map the 64 kB around
 * them, so scattered reads from a large file leave megabytes mapped that are
 * not read again.
 *
 * Returns how many bytes were held and are released.
 */
std::size_t ReleaseMappedFilePages(const std::function<bool(std::string_view path)>& released);

}  // namespace process
