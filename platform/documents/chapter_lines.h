#pragma once

#include <string_view>

/**
 * The chapters of a plain-text book, which only its lines tell: "第一章 春天",
 * "第12回", "卷三 离别", "楔子", "Chapter 1", "CHAPTER XII. The Trial",
 * "Part Two". Chinese novels circulate as such files.
 */
namespace documents {

/**
 * Whether the line @p line of a plain text (without its line break) is a
 * chapter's heading: a short line that begins with a chapter's number
 * (Chinese numerals or digits before 章, 回, 节, 卷, 部, 篇, 集, 幕 or 话;
 * 卷, 部 or 篇 before one; Chapter, Part or Book before digits, roman
 * numerals or English number words), or a prologue's or an epilogue's
 * name, and does not read as a sentence of the text.
 */
bool IsChapterHeading(std::u16string_view line);

}  // namespace documents
