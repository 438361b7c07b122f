/*
 * Spells numbers in a language's words by asking ICU, and works out the pieces ICU does not hand
 * over. The constructor fills the digit, point and minus words once, and later calls read them.
 * Cardinal goes to ICU each time, while Digits only joins the cached words and skips other
 * characters.
 */
#include "platform/language/number_words.h"

#include <unicode/rbnf.h>
#include <unicode/unistr.h>

namespace language {

namespace {

std::u16string FromIcu(const icu::UnicodeString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<std::size_t>(text.length()));
}

}  // namespace

NumberWords::NumberWords(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    format_ = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale(locale), status);
    usable_ = U_SUCCESS(status);
    if (!usable_) return;
    for (int digit = 0; digit < 10; ++digit) digits_[digit] = Format(digit);
    // The words around numbers are taken from how ICU spells a few: "1.5" is one, the point, five.
    const std::u16string one = Format(1), five = Format(5), oneAndAHalf = Format(1.5), minusOne = Format(-1);
    // With 一点五 between 一 and 五, one unit is left: 点. The size test keeps the prefix and suffix
    // from overlapping and leaves at least one unit between them.
    if (oneAndAHalf.starts_with(one) && oneAndAHalf.ends_with(five) && oneAndAHalf.size() > one.size() + five.size())
        point_ = oneAndAHalf.substr(one.size(), oneAndAHalf.size() - one.size() - five.size());
    if (minusOne.ends_with(one)) minus_ = minusOne.substr(0, minusOne.size() - one.size());
    usable_ = !point_.empty() && !minus_.empty();
}

NumberWords::~NumberWords() = default;

std::u16string NumberWords::Format(double value) const {
    icu::UnicodeString out;
    format_->format(value, out);
    return FromIcu(out);
}

std::u16string NumberWords::Cardinal(std::int64_t value) const {
    icu::UnicodeString out;
    icu::FieldPosition position;
    // The integer overload keeps values above 2^53 exact, which Format's double would round.
    format_->format(value, out, position);
    return FromIcu(out);
}

std::u16string NumberWords::Digits(std::string_view digits) const {
    std::u16string words;
    for (char digit : digits)
        if (digit >= '0' && digit <= '9') words += digits_[digit - '0'];
    return words;
}

}  // namespace language
