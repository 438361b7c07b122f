#include "platform/language/chinese_reading.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <cstdlib>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/language/number_words.h"

namespace language {

namespace {

// A word in each of the two varieties.
struct Term {
    const char16_t* mandarin;
    const char16_t* cantonese;
};

constexpr Term kYear{u"年", u"年"}, kMonth{u"月", u"月"}, kDay{u"日", u"日"}, kHour{u"点", u"點"},
    kMinute{u"分", u"分"}, kSecond{u"秒", u"秒"}, kRatio{u"比", u"比"}, kRange{u"到", u"至"},
    kFraction{u"分之", u"分之"}, kPercent{u"百分之", u"百分之"}, kPerMille{u"千分之", u"千分之"},
    kBelowZero{u"零下", u"零下"}, kCelsius{u"摄氏度", u"攝氏度"}, kFahrenheit{u"华氏", u"華氏"}, kDegree{u"度", u"度"},
    kAbout{u"约", u"約"}, kAnd{u"又", u"又"}, kPause{u"、", u"、"};

struct Currency {
    char16_t sign;
    Term name;
};
constexpr Currency kCurrencies[] = {
    {u'¥', {u"元", u"元"}},     {u'￥', {u"元", u"元"}},    {u'$', {u"美元", u"美元"}},
    {u'€', {u"欧元", u"歐元"}}, {u'£', {u"英镑", u"英鎊"}},
};
constexpr char16_t kYuan = u'元';

// The measure words and units after which Mandarin counts two as 两 (两个, 两本书, 两次), where 二 would be a digit,
// an ordinal or a date (二月, 第二).
constexpr std::u16string_view kMeasures =
    u"个只本次条张件位名台辆家种天年岁点周句口头匹棵朵块片杯瓶碗双对副套支把根颗粒首篇部间座层排列节份笔倍斤吨元"
    u"角毛米克升亩顿场遍趟回声下步类项批群队章页段封幅扇道面代样门盘分秒千万亿";
// 两 at the head of a number: 两千, 两万, 两亿.
constexpr std::u16string_view kLiangBefore = u"千万亿";
constexpr char16_t kTwo = u'二', kLiang = u'两';

// Units after a number, longest first where one begins another.
struct Unit {
    std::u16string_view symbol;
    Term name;
};
constexpr Unit kUnits[] = {
    {u"km/h", {u"公里每小时", u"公里每小時"}},
    {u"km²", {u"平方公里", u"平方公里"}},
    {u"cm²", {u"平方厘米", u"平方厘米"}},
    {u"m²", {u"平方米", u"平方米"}},
    {u"kHz", {u"千赫", u"千赫"}},
    {u"MHz", {u"兆赫", u"兆赫"}},
    {u"GHz", {u"吉赫", u"吉赫"}},
    {u"Hz", {u"赫兹", u"赫茲"}},
    {u"km", {u"公里", u"公里"}},
    {u"cm", {u"厘米", u"厘米"}},
    {u"mm", {u"毫米", u"毫米"}},
    {u"mg", {u"毫克", u"毫克"}},
    {u"kg", {u"千克", u"公斤"}},
    {u"mL", {u"毫升", u"毫升"}},
    {u"ml", {u"毫升", u"毫升"}},
    {u"TB", {u"太字节", u"太字節"}},
    {u"GB", {u"吉字节", u"吉字節"}},
    {u"MB", {u"兆字节", u"兆字節"}},
    {u"KB", {u"千字节", u"千字節"}},
    {u"kB", {u"千字节", u"千字節"}},
    {u"m", {u"米", u"米"}},
    {u"g", {u"克", u"克"}},
    {u"L", {u"升", u"升"}},
    // CJK compatibility units, one character each, read also where no number stands before them.
    {u"㎏", {u"千克", u"公斤"}},
    {u"㎎", {u"毫克", u"毫克"}},
    {u"㎍", {u"微克", u"微克"}},
    {u"㎞", {u"公里", u"公里"}},
    {u"㎝", {u"厘米", u"厘米"}},
    {u"㎜", {u"毫米", u"毫米"}},
    {u"㎡", {u"平方米", u"平方米"}},
    {u"㎢", {u"平方公里", u"平方公里"}},
    {u"㎠", {u"平方厘米", u"平方厘米"}},
    {u"㎥", {u"立方米", u"立方米"}},
    {u"㏄", {u"立方厘米", u"立方厘米"}},
    {u"㎖", {u"毫升", u"毫升"}},
    {u"㎗", {u"分升", u"分升"}},
    {u"㎘", {u"千升", u"千升"}},
    {u"㎐", {u"赫兹", u"赫茲"}},
    {u"㎑", {u"千赫", u"千赫"}},
    {u"㎒", {u"兆赫", u"兆赫"}},
    {u"㎓", {u"吉赫", u"吉赫"}},
    {u"㎾", {u"千瓦", u"千瓦"}},
    {u"㎿", {u"兆瓦", u"兆瓦"}},
    {u"㎽", {u"毫瓦", u"毫瓦"}},
    {u"㎸", {u"千伏", u"千伏"}},
    {u"㎷", {u"毫伏", u"毫伏"}},
    {u"㎃", {u"毫安", u"毫安"}},
    {u"㏈", {u"分贝", u"分貝"}},
    {u"㎳", {u"毫秒", u"毫秒"}},
    {u"㎲", {u"微秒", u"微秒"}},
    {u"㎧", {u"米每秒", u"米每秒"}},
    {u"㏎", {u"公里", u"公里"}},
    {u"㏏", {u"千吨", u"千噸"}},
};
// The units above that are one character of their own.
bool IsCompatibilityUnit(char16_t c) { return c >= 0x3380 && c <= 0x33DF; }

// What follows a number and changes how it is read.
enum class Suffix { None, Percent, PerMille, Celsius, Fahrenheit, Degree, Unit };

// The longest cardinal ICU is asked for; longer numbers are read digit by digit.
constexpr std::size_t kLongestCardinal = 15;
// Digit strings at least this long are read digit by digit: telephone, account and other numbers.
constexpr std::size_t kDigitStringLength = 7;

// Full-width forms of ASCII punctuation, digits and letters, as their ASCII
// selves; the ideographic comma stays, as it separates items, not thousands.
char16_t Folded(char16_t c) { return c >= 0xFF01 && c <= 0xFF5E && c != 0xFF0C ? c - 0xFEE0 : c; }

bool IsLatinLetter(char16_t c) {
    UErrorCode status = U_ZERO_ERROR;
    return u_isalpha(c) && uscript_getScript(c, &status) == USCRIPT_LATIN;
}

// A vulgar fraction of one character: ½ as {1, 2}, ⅔ as {2, 3}; none for anything else.
std::optional<std::pair<int, int>> VulgarFraction(char16_t c) {
    if (!((c >= u'¼' && c <= u'¾') || (c >= 0x2150 && c <= 0x215E) || c == 0x2189)) return std::nullopt;
    // Unicode decomposes each into its numerator, a fraction slash and its denominator: ½ is 1⁄2.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposer = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString parts;
    if (U_FAILURE(status) || !decomposer->normalize(icu::UnicodeString(c), parts, status).length() || U_FAILURE(status))
        return std::nullopt;
    std::string text;
    parts.toUTF8String(text);
    const std::size_t slash = text.find("\u2044");
    if (slash == std::string::npos) return std::nullopt;
    return std::pair{std::atoi(text.c_str()), std::atoi(text.c_str() + slash + 3)};
}

// A Roman numeral of Unicode's letter-like forms (Ⅰ to Ⅻ, ⅰ to ⅻ, Ⅼ, Ⅽ, Ⅾ, Ⅿ), by its value; 0 for anything else.
int RomanValue(char16_t c) {
    if (c < 0x2160 || c > 0x217F) return 0;
    return static_cast<int>(u_getNumericValue(c));
}

bool IsMinus(char16_t c) { return c == u'-' || c == u'−'; }
bool IsRangeSign(char16_t c) { return c == u'-' || c == u'~' || c == u'–' || c == u'—'; }
// What joins the parts of a word of Latin letters: "Wi-Fi", "U.S.", "COVID-19".
bool IsJoiner(char16_t c) { return c == u'-' || c == u'.' || c == u'_' || c == u'\'' || c == u'’'; }

// A number as written: its digits in ASCII.
struct Number {
    std::int32_t end = 0;
    std::string integer;
    std::string fraction;
    bool separated = false;  // with thousands separators
    bool negative = false;

    bool Plain() const { return fraction.empty() && !separated; }
    bool DigitString() const {
        return Plain() && ((integer.size() > 1 && integer[0] == '0') || integer.size() >= kDigitStringLength);
    }
};

class Reader {
public:
    Reader(std::u16string_view text, ChineseVariety variety, const NumberWords& words)
        : text_(text), size_(static_cast<std::int32_t>(text.size())), variety_(variety), words_(words) {}

    RewrittenText Read() {
        RewrittenText rewritten;
        std::int32_t kept = 0;  // where the text not yet handed on begins
        for (std::int32_t i = 0; i < size_;) {
            if (IsLatinLetter(text_[i])) {
                i = EndOfLatinWord(i);
                continue;
            }
            std::u16string spoken;
            const std::optional<std::int32_t> end = ReadExpression(i, spoken);
            if (!end) {
                ++i;
                continue;
            }
            rewritten.Keep(text_.substr(kept, i - kept));
            rewritten.Replace(*end - i, spoken);
            i = kept = *end;
        }
        rewritten.Keep(text_.substr(kept));
        return rewritten;
    }

private:
    char16_t At(std::int32_t i) const { return i >= 0 && i < size_ ? Folded(text_[i]) : 0; }
    bool Digit(std::int32_t i) const { return At(i) >= u'0' && At(i) <= u'9'; }
    const char16_t* Say(const Term& term) const {
        return variety_ == ChineseVariety::Mandarin ? term.mandarin : term.cantonese;
    }

    std::int32_t EndOfLatinWord(std::int32_t i) const {
        while (i < size_) {
            if (IsLatinLetter(text_[i]) || Digit(i))
                ++i;
            else if (IsJoiner(text_[i]) && (IsLatinLetter(At(i + 1)) || Digit(i + 1)))
                i += 2;
            else
                break;
        }
        return i;
    }

    // The ASCII digits of the run at @p i, and where it ends.
    std::string ReadDigits(std::int32_t& i) const {
        std::string digits;
        for (; Digit(i); ++i) digits += static_cast<char>(At(i));
        return digits;
    }

    // A number at @p i: digits, thousands groups of three after commas, a fraction after a point.
    Number ReadNumber(std::int32_t i) const {
        Number number;
        number.integer = ReadDigits(i);
        const bool grouped = number.integer.size() <= 3;
        while (grouped && At(i) == u',' && Digit(i + 1) && Digit(i + 2) && Digit(i + 3) && !Digit(i + 4)) {
            for (std::int32_t digit = i + 1; digit <= i + 3; ++digit) number.integer += static_cast<char>(At(digit));
            number.separated = true;
            i += 4;
        }
        if (At(i) == u'.' && Digit(i + 1)) {
            ++i;
            number.fraction = ReadDigits(i);
        }
        number.end = i;
        return number;
    }

    std::u16string Cardinal(const std::string& digits) const {
        if (digits.size() > kLongestCardinal) return words_.Digits(digits);
        return words_.Cardinal(std::stoll(digits));
    }

    // Whether Mandarin says 两 for a two (or a range with one, 2-3个) that counts what follows the expression at @p i:
    // a measure word, a unit, money; never after 第.
    bool CountsAsLiang(const Number& number, std::int32_t i, bool measured) const {
        if (variety_ != ChineseVariety::Mandarin || number.integer != "2" || !number.Plain() || number.negative)
            return false;
        const std::int32_t start = number.end - static_cast<std::int32_t>(number.integer.size());
        return At(start - 1) != u'第' && (measured || kMeasures.find(At(i)) != std::u16string_view::npos);
    }

    // A number as a quantity; money is read without trailing zeros. In Mandarin a count of two things is 两, and
    // so is the two at the head of 两千, 两万 and 两亿.
    std::u16string Quantity(const Number& number, bool money, bool liang = false) const {
        std::u16string words = number.negative ? words_.Minus() : u"";
        std::u16string cardinal = Cardinal(number.integer);
        if (variety_ == ChineseVariety::Mandarin && number.fraction.empty() && cardinal.size() >= 2 &&
            cardinal[0] == kTwo && kLiangBefore.find(cardinal[1]) != std::u16string_view::npos)
            cardinal[0] = kLiang;
        words += liang ? std::u16string(1, kLiang) : cardinal;
        std::string fraction = number.fraction;
        if (money) fraction.erase(fraction.find_last_not_of('0') + 1);
        if (!fraction.empty()) words += words_.Point() + words_.Digits(fraction);
        return words;
    }

    // Two digits of a time: 05 is 〇五, 30 三十.
    std::u16string TimePart(const std::string& digits) const {
        if (digits[0] == '0' && digits[1] != '0') return words_.Digits("0") + words_.Cardinal(digits[1] - '0');
        return words_.Cardinal(std::stoi(digits));
    }

    std::optional<std::int32_t> ReadExpression(std::int32_t i, std::u16string& spoken) const {
        if (auto end = ReadSign(i, spoken)) return end;
        std::int32_t at = i;
        // ~100元 is about a hundred yuan; 3~5 stays a range, read below.
        const bool about = (At(at) == u'~') && Digit(at + 1) && !Digit(at - 1);
        if (about) ++at;
        const Currency* currency = nullptr;
        for (const Currency& candidate : kCurrencies)
            if (text_[at] == candidate.sign) currency = &candidate;
        if (currency) at += At(at + 1) == u' ' ? 2 : 1;
        const bool negative = IsMinus(At(at)) && Digit(at + 1) && !Digit(at - 1) && !IsLatinLetter(At(at - 1));
        if (negative) ++at;
        if (!Digit(at)) {
            if (!VulgarFraction(At(at)) || currency || negative) return std::nullopt;
            spoken = (about ? std::u16string(Say(kAbout)) : u"") + FractionWords(*VulgarFraction(At(at)));
            return at + 1;
        }
        if (about) {
            const std::int32_t end = ReadQuantity(at, false, nullptr, spoken);
            spoken = Say(kAbout) + spoken;
            return end;
        }
        if (!currency && !negative) {
            if (auto end = ReadDate(at, spoken)) return end;
            if (auto end = ReadTimeOrRatio(at, spoken)) return end;
            if (auto end = ReadDottedParts(at, spoken)) return end;
            if (auto end = ReadFraction(at, spoken)) return end;
        }
        return ReadQuantity(at, negative, currency, spoken);
    }

    // Signs read as words where no number is: the middle dot between names and in titles (约翰・史密斯) as the
    // pause it is, a Roman numeral (第Ⅲ章) as its number, a unit of one character (㎏) as its name.
    std::optional<std::int32_t> ReadSign(std::int32_t i, std::u16string& spoken) const {
        const char16_t c = text_[i];
        if (c == u'・' || c == u'･') {
            spoken = Say(kPause);
            return i + 1;
        }
        if (RomanValue(c)) {
            std::int32_t end = i;
            int value = 0;
            for (; RomanValue(At(end)); ++end) {
                const int here = RomanValue(At(end)), next = RomanValue(At(end + 1));
                value += here < next ? -here : here;
            }
            if (value <= 0) return std::nullopt;
            spoken = words_.Cardinal(value);
            return end;
        }
        if (IsCompatibilityUnit(c)) {
            for (const Unit& unit : kUnits)
                if (unit.symbol.size() == 1 && unit.symbol[0] == c) {
                    spoken = Say(unit.name);
                    return i + 1;
                }
        }
        return std::nullopt;
    }

    // A fraction: 四分之三.
    std::u16string FractionWords(std::pair<int, int> fraction) const {
        return words_.Cardinal(fraction.second) + Say(kFraction) + words_.Cardinal(fraction.first);
    }

    // 2024-03-05, 2024/3/5, 2024.3.5: 二〇二四年三月五日.
    std::optional<std::int32_t> ReadDate(std::int32_t i, std::u16string& spoken) const {
        const std::string year = ReadDigits(i);
        const char16_t separator = At(i);
        if (year.size() != 4 || (separator != u'-' && separator != u'/' && separator != u'.')) return std::nullopt;
        ++i;
        const std::string month = ReadDigits(i);
        if (At(i) != separator) {
            // A year and a month: 2024-03, 2024/03.
            if (separator == u'.' || month.size() != 2 || Digit(i) || std::stoi(month) < 1 || std::stoi(month) > 12)
                return std::nullopt;
            spoken = words_.Digits(year) + Say(kYear) + words_.Cardinal(std::stoi(month)) + Say(kMonth);
            return i;
        }
        ++i;
        const std::string day = ReadDigits(i);
        if (month.empty() || month.size() > 2 || day.empty() || day.size() > 2 || Digit(i)) return std::nullopt;
        const int m = std::stoi(month), d = std::stoi(day);
        if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
        spoken = words_.Digits(year) + Say(kYear) + words_.Cardinal(m) + Say(kMonth) + words_.Cardinal(d) + Say(kDay);
        return i;
    }

    // 10:30, 10:30:15: 十点三十分十五秒; anything else with a colon between numbers, 3:2, is a score: 三比二.
    std::optional<std::int32_t> ReadTimeOrRatio(std::int32_t i, std::u16string& spoken) const {
        const std::string first = ReadDigits(i);
        if (At(i) != u':' || !Digit(i + 1) || first.size() > kLongestCardinal) return std::nullopt;
        std::int32_t after = i + 1;
        const std::string second = ReadDigits(after);
        std::string third;
        if (At(after) == u':' && Digit(after + 1) && Digit(after + 2) && !Digit(after + 3)) {
            std::int32_t end = after + 1;
            third = ReadDigits(end);
            if (first.size() <= 2 && second.size() == 2 && std::stoi(third) < 60)
                after = end;
            else
                third.clear();
        }
        const bool time = first.size() <= 2 && std::stoi(first) <= 24 && second.size() == 2 && std::stoi(second) < 60;
        if (time) {
            // Two o'clock is 两点 in Mandarin.
            const bool liang = variety_ == ChineseVariety::Mandarin && std::stoi(first) == 2;
            spoken = (liang ? std::u16string(1, kLiang) : words_.Cardinal(std::stoi(first))) + Say(kHour);
            if (second != "00" || !third.empty()) spoken += TimePart(second) + Say(kMinute);
            if (!third.empty()) spoken += TimePart(third) + Say(kSecond);
            return after;
        }
        if (second.size() > kLongestCardinal) return std::nullopt;
        spoken = Cardinal(first) + Say(kRatio) + Cardinal(second);
        return i + 1 + static_cast<std::int32_t>(second.size());
    }

    // Versions and addresses, three parts or more: 2.0.1 is 二点〇点一, 192.168.1.1 一九二点一六八点一点一.
    std::optional<std::int32_t> ReadDottedParts(std::int32_t i, std::u16string& spoken) const {
        std::vector<std::string> parts{ReadDigits(i)};
        while (At(i) == u'.' && Digit(i + 1)) {
            ++i;
            parts.push_back(ReadDigits(i));
        }
        if (parts.size() < 3) return std::nullopt;
        spoken.clear();
        for (const std::string& part : parts) {
            if (!spoken.empty()) spoken += words_.Point();
            const bool digitByDigit = part.size() >= 3 || (part.size() > 1 && part[0] == '0');
            spoken += digitByDigit ? words_.Digits(part) : words_.Cardinal(std::stoll(part));
        }
        return i;
    }

    // 3/4: 四分之三.
    std::optional<std::int32_t> ReadFraction(std::int32_t i, std::u16string& spoken) const {
        const std::string numerator = ReadDigits(i);
        if (At(i) != u'/' || !Digit(i + 1) || numerator.size() > 6) return std::nullopt;
        ++i;
        const std::string denominator = ReadDigits(i);
        if (denominator.size() > 6 || std::stoi(denominator) == 0 || At(i) == u'/' || At(i) == u'.')
            return std::nullopt;
        spoken = words_.Cardinal(std::stoi(denominator)) + Say(kFraction) + words_.Cardinal(std::stoi(numerator));
        return i;
    }

    // What follows a number at @p i, and where it ends.
    Suffix ReadSuffix(std::int32_t& i, const Unit*& unit) const {
        const char16_t c = At(i);
        if (c == u'%') return ++i, Suffix::Percent;
        if (c == u'‰') return ++i, Suffix::PerMille;
        if (c == u'℃' || (c == u'°' && At(i + 1) == u'C')) return i += c == u'℃' ? 1 : 2, Suffix::Celsius;
        if (c == u'℉' || (c == u'°' && At(i + 1) == u'F')) return i += c == u'℉' ? 1 : 2, Suffix::Fahrenheit;
        if (c == u'°') return ++i, Suffix::Degree;
        const std::int32_t from = c == u' ' ? i + 1 : i;
        for (const Unit& candidate : kUnits) {
            const auto length = static_cast<std::int32_t>(candidate.symbol.size());
            if (text_.substr(from, length) != candidate.symbol || IsLatinLetter(At(from + length))) continue;
            unit = &candidate;
            i = from + length;
            return Suffix::Unit;
        }
        return Suffix::None;
    }

    // A number or a range of two, with its currency, sign and unit.
    std::int32_t ReadQuantity(std::int32_t i, bool negative, const Currency* currency, std::u16string& spoken) const {
        std::vector<Number> numbers{ReadNumber(i)};
        numbers[0].negative = negative;
        std::int32_t end = numbers[0].end;
        std::int32_t afterSuffix = end;
        const Unit* unit = nullptr;
        if (!currency && !negative && numbers[0].DigitString() && ReadSuffix(afterSuffix, unit) == Suffix::None &&
            At(end) != kYuan) {
            // Telephone and other numbers: digit by digit, their groups too (010-12345678).
            spoken = words_.Digits(numbers[0].integer);
            while (At(end) == u'-' && Digit(end + 1)) {
                ++end;
                spoken += u' ' + words_.Digits(ReadDigits(end));
            }
            return end;
        }
        const std::int32_t second = end + 1 + (IsMinus(At(end + 1)) && Digit(end + 2));
        if (IsRangeSign(At(end)) && Digit(second)) {
            numbers.push_back(ReadNumber(second));
            numbers[1].negative = second > end + 1;
            end = numbers[1].end;
        }
        // 1½ is one and a half: 一又二分之一.
        std::optional<std::pair<int, int>> andFraction;
        if (numbers.size() == 1 && numbers[0].Plain() && !numbers[0].negative && VulgarFraction(At(end)))
            andFraction = VulgarFraction(At(end++));
        const Suffix suffix = ReadSuffix(end, unit);
        const bool money = currency || (suffix == Suffix::None && At(end) == kYuan);
        const bool years = suffix == Suffix::None && At(end) == u'年' &&
                           std::all_of(numbers.begin(), numbers.end(), [](const Number& n) {
                               return n.Plain() && !n.negative && n.integer.size() == 4;
                           });
        spoken.clear();
        if (suffix == Suffix::Fahrenheit) spoken += Say(kFahrenheit);
        for (const Number& number : numbers) {
            if (&number != &numbers.front()) spoken += Say(kRange);
            if (suffix == Suffix::Percent || suffix == Suffix::PerMille) {
                if (number.negative) spoken += words_.Minus();
                Number magnitude = number;
                magnitude.negative = false;
                spoken += Say(suffix == Suffix::Percent ? kPercent : kPerMille) + Quantity(magnitude, false);
            } else if (number.negative && (suffix == Suffix::Celsius || suffix == Suffix::Fahrenheit)) {
                Number magnitude = number;
                magnitude.negative = false;
                spoken += Say(kBelowZero) + Quantity(magnitude, false);
            } else {
                const bool liang = !years && CountsAsLiang(number, end, unit || currency || money);
                spoken += years ? words_.Digits(number.integer) : Quantity(number, money, liang);
            }
        }
        if (andFraction) spoken += Say(kAnd) + FractionWords(*andFraction);
        if (suffix == Suffix::Celsius) spoken += Say(kCelsius);
        if (suffix == Suffix::Fahrenheit || suffix == Suffix::Degree) spoken += Say(kDegree);
        if (unit) spoken += Say(unit->name);
        if (currency) spoken += Say(currency->name);
        return end;
    }

    std::u16string_view text_;
    std::int32_t size_;
    ChineseVariety variety_;
    const NumberWords& words_;
};

const NumberWords& WordsOf(ChineseVariety variety) {
    static const NumberWords mandarin("zh");
    static const NumberWords cantonese("yue");
    return variety == ChineseVariety::Mandarin ? mandarin : cantonese;
}

}  // namespace

RewrittenText ReadNumbersInChinese(std::u16string_view text, ChineseVariety variety) {
    const NumberWords& words = WordsOf(variety);
    if (!words.Usable()) {
        RewrittenText unchanged;
        unchanged.Keep(text);
        return unchanged;
    }
    return Reader(text, variety, words).Read();
}

}  // namespace language
