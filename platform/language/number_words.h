#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RuleBasedNumberFormat;
U_NAMESPACE_END

/**
 * Numbers as the words of a language, from ICU's rule-based spellout (CLDR's
 * rules): the words are ICU's, never ours.
 */
namespace language {

class NumberWords {
public:
    /** The spellout rules of @p locale ("zh", "yue"); Usable() is false where ICU has none. */
    explicit NumberWords(const char* locale);
    ~NumberWords();
    NumberWords(const NumberWords&) = delete;
    NumberWords& operator=(const NumberWords&) = delete;

    bool Usable() const { return usable_; }

    /** @p value as a quantity: 2024 → 二千〇二十四. */
    std::u16string Cardinal(std::int64_t value) const;
    /** Each of the ASCII digits of @p digits on its own: "0571" → 〇五七一. */
    std::u16string Digits(std::string_view digits) const;
    /** The word for the decimal point (点) and the one before a negative number (负). */
    const std::u16string& Point() const { return point_; }
    const std::u16string& Minus() const { return minus_; }

private:
    std::u16string Format(double value) const;

    std::unique_ptr<icu::RuleBasedNumberFormat> format_;
    bool usable_ = false;
    std::u16string digits_[10];
    std::u16string point_;
    std::u16string minus_;
};

}  // namespace language
