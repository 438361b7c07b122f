#pragma once

#include "platform/text/text_position.h"

namespace synthesis {

/** A position in a job's text. */
using JobPosition = text::Position<text::origin::Job>;

/** A word of a job's speech: its sample counted from the job's start, its position in the job's text. */
using JobMark = text::Mark<text::origin::Job>;

}  // namespace synthesis
