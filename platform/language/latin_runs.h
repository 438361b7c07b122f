#pragma once

#include <string_view>
#include <vector>

#include "platform/language/rewritten_text.h"

namespace language {

/** A stretch of a text in one language: words of Latin letters, or the rest. */
struct LanguageRun {
    Stretch stretch;
    bool latin = false;
};

/**
 * @p text cut where words of Latin letters begin and end: "我用iPhone打电话"
 * is 我用 | iPhone | 打电话. A Latin run holds its words with the blanks,
 * hyphens, points and apostrophes between them ("Google Play", "Wi-Fi",
 * "U.S."), the digits within or after its words ("MP3", "Windows 11"),
 * and the punctuation that ends it, of any script, so that its voice
 * makes the pause. Blanks between runs go with the run before them. The
 * runs cover the text, in order; none for an empty text.
 */
std::vector<LanguageRun> FindLatinRuns(std::u16string_view text);

}  // namespace language
