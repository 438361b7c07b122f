#pragma once

#include <string_view>

#include "platform/language/rewritten_text.h"

/**
 * Chinese text as a Chinese reader says it: numbers, and the signs and
 * units around them, become words.
 *
 * Our rules find and classify the expressions; the number words come from
 * ICU's spellout rules (NumberWords), the words around them (年, 百分之,
 * 公里, ...) from tables of ours. Mandarin counts two things as 两 (2个 is
 * 两个, 2本书 两本书, 2kg 两千克, ¥2 两元, 2:30 两点三十分), and says 两千,
 * 两万 and 两亿 at the head of a number; 二 stays for digits, ordinals,
 * dates, decimals and within numbers (第二, 二月, 二点五, 十二, 二十, 二百).
 * Where a reading is a matter of taste, one is kept throughout: money
 * without trailing zeros (¥5.20 is 五点二元), digit strings read digit by
 * digit with 〇 for zero (Mandarin), and a Cantonese range with 至.
 *
 *  - integers, also with thousands separators ("1,234,567") and in
 *    full-width digits; decimals (三点一四); negatives (负五; 零下 for
 *    temperatures); percent and per mille (百分之五十); fractions (3/4,
 *    四分之三); ranges (3-5, 3~5, 3～5: 三到五); ordinals (第3 → 第三);
 *  - years before 年 digit by digit (二〇二四年); dates (2024-03-05,
 *    2024/3/5, 2024.3.5 → 二〇二四年三月五日); times (10:30, 10:30:15);
 *    scores and ratios (3:2 → 三比二);
 *  - digit strings of seven digits or more, or with a leading zero, digit
 *    by digit, also joined by hyphens (010-12345678); versions and
 *    addresses of three parts or more (2.0.1 → 二点〇点一);
 *  - currency (¥ ￥ $ € £ before the number, 元 after it) and common units
 *    after it (km, m, cm, mm, kg, g, mg, L, mL, °C, ℃, °F, m², km/h, GB,
 *    MB, KB, Hz, kHz and a few more), and the CJK compatibility units (㎏,
 *    ㎞, ㎡, ...) also without one;
 *  - signs: a tilde before a number is about (~100元 约一百元), vulgar
 *    fractions (½ 二分之一, 1½ 一又二分之一), Roman numerals (第Ⅲ章
 *    第三章), and a middle dot between names or in a title (约翰・史密斯)
 *    the pause it stands for.
 *
 * Numbers inside words of Latin letters ("MP3", "COVID-19") are left as
 * they are: they are read with the word.
 */
namespace language {

enum class ChineseVariety { Mandarin, Cantonese };

/** @p text with its numbers in words; the rewritten expressions are one word each. */
RewrittenText ReadNumbersInChinese(std::u16string_view text, ChineseVariety variety);

}  // namespace language
