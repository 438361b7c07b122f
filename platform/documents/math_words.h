#pragma once

#include <libxml/tree.h>

#include <string>

namespace documents {

/**
 * The formula a MathML element @p math stands for, in the words a reader
 * says, in English or, where @p chinese, in Chinese: its numbers and names
 * as they stand, Greek letters by their names, operators and relations
 * ("plus", "is less than"; 加, 小于), fractions ("a over b"; b分之a), powers
 * ("x squared", "x to the power of n"; x的平方, x的n次方), roots, subscripts,
 * accents and the limits of sums and integrals. A formula with anything else
 * in it (a table, a matrix) is "formula" (公式): read in part, it would be
 * misread.
 */
std::string MathInWords(xmlNode* math, bool chinese);

}  // namespace documents
