/*
 * Builds its text by index arithmetic alone, so equal counts give equal text.
 */
#include "bench/english_words.h"

std::string EnglishWords(int count) {
    const char* const words[] = {"the",     "speech",   "engine",  "reads",   "every", "sentence", "aloud", "while",
                                 "a",       "listener", "follows", "quietly", "and",   "nothing",  "is",    "lost",
                                 "between", "pages",    "of",      "this",    "long",  "story",    "about", "voices"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Steps of 7 visit all 24 words before i / 24 shifts the start: i = 0 gives "the", i = 24
        // "speech".
        text += words[(i * 7 + i / 24) % 24];
        text += (i % 12 == 11) ? ". " : " ";
    }
    return text;
}
