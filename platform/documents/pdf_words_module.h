#pragma once

#include <stddef.h>

/**
 * The PDF words module, pdf-words.so: the words of a PDF document's pages
 * in reading order, with where they stand and how large they are, read by
 * poppler's own text device within a budget of what a document may draw. The programs load it beside their workers when
 * the first PDF is read, so that poppler's libraries cost nothing otherwise. What the words make as text (lines,
 * paragraphs, headings; page numbers and running heads left out) is the program's own business: see pdf_text.h.
 *
 * A document is used by one thread at a time.
 */
#ifdef __cplusplus
extern "C" {
#endif

/** An open document. */
typedef struct TessavoPdf TessavoPdf;

/** A word on a page: its UTF-8 text, its box in points from the page's top left corner, its font's size. */
typedef struct TessavoPdfWord {
    const char* text;
    size_t length;
    double left, top, right, bottom;
    double font_size;
    int space_after; /**< whether a space follows it on its line */
} TessavoPdfWord;

/**
 * Why a document cannot be opened, or read on: it draws far more than a
 * document of its size could hold (a decompression bomb: a page of more
 * than 100,000 characters, or in all more characters or drawing operations
 * than some times its bytes).
 */
enum TessavoPdfRefusal { TESSAVO_PDF_NOT_A_PDF = 1, TESSAVO_PDF_ENCRYPTED = 2, TESSAVO_PDF_OVERDRAWN = 3 };

typedef struct TessavoPdfFunctions {
    /** Opens the document @p bytes (which must outlive it); NULL, with a TessavoPdfRefusal in @p why, when it cannot.
     */
    TessavoPdf* (*open)(const char* bytes, size_t size, int* why);
    /** How many pages it has. */
    int (*pages)(TessavoPdf* pdf);
    /**
     * The words of page @p page (from 0) in reading order, in @p words, how
     * many in @p count, and the page's height; valid until the next call.
     * Returns 0, or TESSAVO_PDF_OVERDRAWN when the document has drawn more
     * than it may by the end of the page (no words then).
     */
    int (*page_words)(TessavoPdf* pdf, int page, const TessavoPdfWord** words, size_t* count, double* height);
    /** The document's information @p key ("Title", "Author") in UTF-8, valid until the next call; "" where it has none.
     */
    const char* (*info)(TessavoPdf* pdf, const char* key);
    void (*close)(TessavoPdf* pdf);
} TessavoPdfFunctions;

/** The module's functions; the one symbol it exports. */
__attribute__((visibility("default"))) const TessavoPdfFunctions* tessavo_pdf_words_functions(void);

#ifdef __cplusplus
}
#endif
