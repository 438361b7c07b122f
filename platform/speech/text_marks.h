#pragma once

#include "platform/text/text_position.h"

namespace speech {

/** A position in the whole text a player or a file's speech was given. */
using TextPosition = text::Position<text::origin::Text>;

/** A word of the whole text's speech: its sample counted from the start of that speech. */
using TextMark = text::Mark<text::origin::Text>;

/** Where a piece of the text, submitted as one job, begins in the whole text. */
using PiecePlacement = text::Placement<text::origin::Job, text::origin::Text>;

}  // namespace speech
