/*
 * Turns an item's position in a list into the label read before it, in two steps: a type letter
 * selects a style, and the style selects a converter. A number that the style cannot write falls
 * back to decimal digits, so the item keeps a label.
 */
#include "platform/documents/list_numbers.h"

namespace documents {

namespace {

// Counts without a zero digit, hence the minus one at each step, and builds from the last letter:
// 28 gives "b", then 1 gives "a", so "ab". Zero or less would give an empty string, so ListNumber
// checks first.
std::string Letters(int number, char first) {
    std::string letters;
    for (; number > 0; number = (number - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>(first + (number - 1) % 26));
    return letters;
}

std::string Roman(int number, bool upper) {
    // Must stay in descending order with the subtractive pairs included, since the loop below
    // takes the largest value that fits: 1994 becomes m, cm, xc, iv.
    static const std::pair<int, const char*> kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    if (number <= 0 || number >= 4000) return std::to_string(number);
    std::string roman;
    for (const auto& [value, numeral] : kNumerals)
        for (; number >= value; number -= value) roman += numeral;
    if (upper)
        for (char& c : roman) c = static_cast<char>(c - 'a' + 'A');
    return roman;
}

// Chinese counting as lists write it: 一 to 九十九 (十一, 二十), 一百 and on.
std::string Chinese(int number) {
    static const char* const kDigits[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (number <= 0 || number >= 1000) return std::to_string(number);
    std::string chinese;
    const int hundreds = number / 100, tens = number / 10 % 10, ones = number % 10;
    if (hundreds) chinese += std::string(kDigits[hundreds]) + "百";
    // A leading ten drops its 一 (12 is 十二), but after a hundred it stays (112 is 一百一十二).
    if (tens)
        chinese += std::string(hundreds || tens > 1 ? kDigits[tens] : "") + "十";
    else if (hundreds && ones)
        chinese += "零";
    if (ones) chinese += kDigits[ones];
    return chinese;
}

}  // namespace

std::string ListNumber(int number, ListNumbering numbering) {
    switch (numbering) {
    case ListNumbering::None: return {};
    case ListNumbering::Decimal: return std::to_string(number);
    case ListNumbering::LowerLetter: return number > 0 ? Letters(number, 'a') : std::to_string(number);
    case ListNumbering::UpperLetter: return number > 0 ? Letters(number, 'A') : std::to_string(number);
    case ListNumbering::LowerRoman: return Roman(number, false);
    case ListNumbering::UpperRoman: return Roman(number, true);
    case ListNumbering::ChineseCounting: return Chinese(number);
    }
    return {};
}

// Case matters here; "1", an empty type and unknown ones all give Decimal, never None.
ListNumbering NumberingOfLetter(std::string_view type) {
    if (type == "a") return ListNumbering::LowerLetter;
    if (type == "A") return ListNumbering::UpperLetter;
    if (type == "i") return ListNumbering::LowerRoman;
    if (type == "I") return ListNumbering::UpperRoman;
    return ListNumbering::Decimal;
}

}  // namespace documents
