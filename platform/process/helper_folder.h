#pragma once

#include <filesystem>

/** Where the programs find the helpers installed with them: their workers and loadable modules. */
namespace process {

/** <program folder>/../libexec/tessavo/, or the folder TESSAVO_WORKER_DIR names (for tests). */
std::filesystem::path HelperFolder();

/**
 * The address of @p symbol in the helper module @p module ("pdf-words.so"),
 * loaded from the helper folder when first asked for and kept for the
 * program's life (the libraries behind a module are seldom made to be
 * unloaded); nullptr, with a note why (logging::Note), when the module or
 * the symbol is missing.
 */
void* ModuleSymbol(const char* module, const char* symbol);

/** What @p function, a function of the module @p module taking nothing and returning a const T*, returns; nullptr when
 * it is missing. */
template <typename T>
const T* ModuleValue(const char* module, const char* function) {
    using Function = const T* (*)();
    void* symbol = ModuleSymbol(module, function);
    return symbol ? reinterpret_cast<Function>(symbol)() : nullptr;
}

}  // namespace process
