#include "platform/text/characters.h"

namespace text {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000'; }

bool IsSentenceEnd(char16_t c) {
    return c == u'.' || c == u'!' || c == u'?' || c == u'\n' || c == u'。' || c == u'！' || c == u'？' || c == u'；' ||
           c == u';' || c == u'…';
}

bool IsClauseEnd(char16_t c) { return c == u',' || c == u'，' || c == u'、' || c == u':' || c == u'：'; }

}  // namespace text
