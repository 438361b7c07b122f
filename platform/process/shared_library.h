#pragma once

/**
 * Libraries of the system loaded when they are first wanted rather than
 * when the program starts (see speech/sdl_audio.h, speech/sndfile_library.h,
 * documents/zip_library.h).
 */
namespace process {

/**
 * The library whose run-time name is given ("libsndfile.so.1"), loaded for
 * the program's life: the libraries behind it are seldom made to be
 * unloaded, and their threads may outlive any one user. What cannot be
 * loaded or found is noted (logging::Note).
 */
class Library {
public:
    explicit Library(const char* name);

    /** Whether it was loaded. */
    explicit operator bool() const { return handle_ != nullptr; }

    /** Sets @p function to the library's function @p symbol, of the function's type; false when it has none. */
    template <typename Function>
    bool Find(const char* symbol, Function& function) const {
        function = reinterpret_cast<Function>(Address(symbol));
        return function != nullptr;
    }

    /** The address of @p symbol; nullptr, with a note, when the library is not loaded or has none. */
    void* Address(const char* symbol) const;

private:
    const char* name_;
    void* handle_;
};

}  // namespace process
