#pragma once

#include <string>
#include <string_view>

/**
 * The numbers of ordered lists as their readers see them, in the numbering
 * styles the document formats name: a list's label ("3.", "c)", "第三条")
 * is read before its item, so that "see step 3" keeps its anchor.
 */
namespace documents {

enum class ListNumbering {
    None,            /**< a bullet, or no label at all */
    Decimal,         /**< 1, 2, 3 */
    LowerLetter,     /**< a, b, c ... z, aa */
    UpperLetter,     /**< A, B, C */
    LowerRoman,      /**< i, ii, iii */
    UpperRoman,      /**< I, II, III */
    ChineseCounting, /**< 一, 二, 十一 */
};

/** @p number (from 1) in @p numbering; empty for None. */
std::string ListNumber(int number, ListNumbering numbering);

/** The numbering an HTML list's type ("1", "a", "A", "i", "I") or an OpenDocument num-format names; Decimal else. */
ListNumbering NumberingOfLetter(std::string_view type);

}  // namespace documents
