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

/**
 * The table of functions that @p find fills from the library @p name, which
 * is loaded on the first call from each caller and kept with its table for
 * the program's life; nullptr when the library or one of the functions is
 * missing. @p find (const Library&, Table&) says whether it found them all.
 * Safe from any thread.
 */
template <typename Table, typename Find>
const Table* LoadTable(const char* name, Find find) {
    static const Table* const loaded = [name, &find]() -> const Table* {
        const Library library(name);
        static Table table;
        return library && find(library, table) ? &table : nullptr;
    }();
    return loaded;
}

}  // namespace process
