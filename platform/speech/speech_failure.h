#pragma once

#include <cstdint>
#include <string>

#include "platform/speech/text_marks.h"

namespace speech {

/** Why speech could not be finished, and where in its text it stopped. */
struct SpeechFailure {
    TextPosition position; /**< the first character of the text not spoken */
    std::string why;
};

}  // namespace speech
