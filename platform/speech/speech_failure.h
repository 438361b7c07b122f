#pragma once

#include <cstdint>
#include <string>

namespace speech {

/** Why speech could not be finished, and where in its text it stopped. */
struct SpeechFailure {
    std::int32_t position; /**< the first character of the text not spoken */
    std::string why;
};

}  // namespace speech
