/*
 * Cuts a text into alternating Latin and other runs in one forward scan. A Latin letter opens a
 * run; digits alone never do. Text passed over since the last run is added first, so the runs stay
 * in order without gaps.
 */
#include "platform/language/latin_runs.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "platform/text/characters.h"

namespace language {

namespace {

bool IsLatinLetter(char16_t c) {
    UErrorCode status = U_ZERO_ERROR;
    return u_isalpha(c) && uscript_getScript(c, &status) == USCRIPT_LATIN;
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// What may stand between two words of one Latin run.
bool IsWithinRun(char16_t c) {
    return c == u' ' || c == u'-' || c == u'.' || c == u'\'' || c == u'’' || c == u'&' || c == u'+' || c == u'_' ||
           c == u'/';
}

}  // namespace

std::vector<LanguageRun> FindLatinRuns(std::u16string_view text) {
    std::vector<LanguageRun> runs;
    const auto size = static_cast<std::int32_t>(text.size());
    // Joins neighbours of one kind: in "Hi! Bob" the "!" stops the scan, and "Bob" then extends
    // the run 0-4 to 0-7.
    const auto add = [&runs](std::int32_t from, std::int32_t to, bool latin) {
        if (from >= to) return;
        if (!runs.empty() && runs.back().latin == latin)
            runs.back().stretch.to = to;
        else
            runs.push_back({{from, to}, latin});
    };
    std::int32_t done = 0;
    for (std::int32_t i = 0; i < size;) {
        if (!IsLatinLetter(text[i])) {
            ++i;
            continue;
        }
        add(done, i, false);
        std::int32_t end = i + 1;
        // Only a letter or digit moves end, so joiners count only when more of the word follows:
        // for "A-我" end stays 1.
        for (std::int32_t j = end; j < size; ++j) {
            if (IsLatinLetter(text[j]) || IsAsciiDigit(text[j]))
                end = j + 1;
            else if (!IsWithinRun(text[j]))
                break;
        }
        while (end < size && text[end] != u'\n' && (text::IsSentenceEnd(text[end]) || text::IsClauseEnd(text[end])))
            ++end;
        while (end < size && text::IsBlank(text[end])) ++end;
        add(i, end, true);
        i = done = end;
    }
    add(done, size, false);
    return runs;
}

}  // namespace language
