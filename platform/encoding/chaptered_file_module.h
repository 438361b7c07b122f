#pragma once

#include <stddef.h>
#include <stdint.h>

/**
 * The chaptered sound file module, chaptered-sound-file.so: MP3, M4B (AAC
 * in MP4), Ogg Vorbis and Ogg Opus files encoded by FFmpeg's libraries,
 * with chapters, tags and a cover as players read them. The programs load it beside their
 * workers (<their folder>/../libexec/tessavo/) when such a file is first
 * written, so that FFmpeg's hundred-odd libraries cost nothing otherwise.
 *
 * A file is encoded as its sound comes; the encoded packets wait in a
 * spool (any file open for reading and writing) until the file is
 * finished, because ID3v2 wants the chapters before the sound and a
 * chapter's start is known only once its speech is there. Then the whole
 * file is written: tags, chapters (an ID3v2 CHAP and CTOC frame each, an
 * MP4 chapter track with Nero chapters, or Vorbis comments CHAPTER001=
 * and CHAPTER001NAME=), the cover (APIC, covr, METADATA_BLOCK_PICTURE), the
 * sound. Gapless: the encoder's delay and padding are recorded (LAME tag,
 * MP4 edit list), so a decoder gives back exactly the frames written.
 *
 * The sound is encoded on every core, in segments joined into one stream
 * (see ParallelEncoder).
 *
 * A file is used by one thread at a time.
 */
#ifdef __cplusplus
extern "C" {
#endif

/** A file being encoded. */
typedef struct TessavoChapteredFile TessavoChapteredFile;

/** The containers. */
enum TessavoChapteredKind {
    TESSAVO_CHAPTERED_MP3 = 0,
    TESSAVO_CHAPTERED_M4B = 1,
    TESSAVO_CHAPTERED_VORBIS = 2, /**< Ogg Vorbis */
    TESSAVO_CHAPTERED_OPUS = 3,   /**< Ogg Opus: 8, 12, 16, 24 or 48 kHz */
};

/** A file's tags, in UTF-8; NULL or empty ones are not written. */
typedef struct TessavoChapteredTags {
    const char* title;
    const char* artist;
    const char* album;
    const char* track; /**< "3/12" */
    const char* genre;
    const char* date;  /**< "2024-03-05" */
    const void* cover; /**< a JPEG or PNG picture; NULL for none */
    size_t cover_size;
    const char* cover_type; /**< "image/jpeg" or "image/png" */
} TessavoChapteredTags;

/** A chapter: where it begins, in the file's frames, and its title. It ends where the next begins. */
typedef struct TessavoChapter {
    int64_t start;
    const char* title;
} TessavoChapter;

typedef struct TessavoChapteredFunctions {
    /**
     * Starts a file of @p kind at @p rate (one of MPEG's nine, 8000-48000
     * Hz) with @p channels (1 or 2), its packets spooled into the open
     * descriptor @p spool (which stays the caller's). NULL, with a positive
     * errno value in @p error, when it cannot.
     */
    TessavoChapteredFile* (*start)(int kind, int rate, int channels, int spool, int* error);
    /** Encodes @p count frames of interleaved 16-bit samples. 0, or a positive errno value. */
    int (*write)(TessavoChapteredFile* file, const int16_t* frames, size_t count);
    /**
     * Writes the whole file into the open descriptor @p out (seekable; it
     * stays the caller's): @p tags, @p count @p chapters in order, the sound.
     * 0, or a positive errno value.
     */
    int (*finish)(TessavoChapteredFile* file, int out, const TessavoChapteredTags* tags, const TessavoChapter* chapters,
                  size_t count);
    /** Lets go of @p file, finished or not. */
    void (*close)(TessavoChapteredFile* file);
} TessavoChapteredFunctions;

/** The module's functions; the one symbol it exports. */
__attribute__((visibility("default"))) const TessavoChapteredFunctions* tessavo_chaptered_file_functions(void);

#ifdef __cplusplus
}
#endif
