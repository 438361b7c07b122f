#pragma once

#include <string_view>

#include "platform/documents/document_text.h"

/**
 * The text of a subtitle file, SubRip (.srt) or WebVTT (.vtt): its cues'
 * words in order, a line break between cues and between a cue's lines; not
 * read: cue numbers, timings, identifiers, WebVTT's notes, styles and
 * regions, and the markup inside cues (<i>, <font>, <c.yellow>, <v Name>,
 * {\an8}). Character references (&amp;) are read as what they stand for.
 */
namespace documents {

/** Whether UTF-8 @p text starts as WebVTT, or as a SubRip cue (a number, then a timing). */
bool LooksLikeSubtitles(std::string_view text);

/** The text of the subtitles @p text (UTF-8). */
DocumentText SubtitleText(std::string_view text);

}  // namespace documents
