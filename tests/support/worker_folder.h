#pragma once

#include <filesystem>
#include <string>

/**
 * A folder of synthesis workers (for TESSAVO_WORKER_DIR) whose worker
 * @p worker starts once and never again: every later start writes a line to
 * standard error, as a crashing program does, and exits before saying hello.
 * The other workers of @p from are linked in as they are. Removing the mark
 * ResetWorkerFolder removes lets the worker start once more.
 */
void MakeWorkerFolderThatStartsOnce(const std::filesystem::path& folder, const std::filesystem::path& from,
                                    const std::string& worker);

/** Lets the worker of @p folder (made by MakeWorkerFolderThatStartsOnce) start once more. */
void ResetWorkerFolder(const std::filesystem::path& folder);

/** A folder of workers: those of @p from, but for @p worker, which is @p replacement. */
void MakeWorkerFolderWith(const std::filesystem::path& folder, const std::filesystem::path& from,
                          const std::string& worker, const std::filesystem::path& replacement);
