#pragma once

#include <filesystem>

/** Where the programs find the helpers installed with them: their workers and loadable modules. */
namespace process {

/** <program folder>/../libexec/tessavo/, or the folder TESSAVO_WORKER_DIR names (for tests). */
std::filesystem::path HelperFolder();

}  // namespace process
