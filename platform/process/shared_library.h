#pragma once

/**
 * Libraries of the system loaded when they are first wanted rather than
 * when the program starts (see speech/sdl_audio.h, speech/sndfile_library.h).
 */
namespace process {

/**
 * Loads the library whose run-time name is @p library ("libsndfile.so.1"),
 * for the program's life: the libraries behind it are seldom made to be
 * unloaded, and their threads may outlive any one user. nullptr, with a
 * note why (logging::Note), when it cannot be loaded.
 */
void* LoadLibrary(const char* library);

/** The address of @p library's function @p name; nullptr, with a note, when it has none. */
void* LibraryFunction(void* library, const char* libraryName, const char* name);

/** Sets @p function to @p library's function @p name, of the function's type; false when it has none. */
template <typename Function>
bool FindFunction(void* library, const char* libraryName, const char* name, Function& function) {
    function = reinterpret_cast<Function>(LibraryFunction(library, libraryName, name));
    return function != nullptr;
}

}  // namespace process
