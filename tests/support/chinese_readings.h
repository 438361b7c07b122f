#pragma once

#include <span>
#include <string_view>

/**
 * Chinese texts with numbers, and what a Chinese reader says for them in
 * Mandarin and in Cantonese: the reading rules' test table, one category
 * of expressions each, shared by the rules' own test and by the test of
 * what the voices speak.
 */
namespace chinese_readings {

struct Reading {
    std::u16string_view text;
    std::u16string_view mandarin;
    std::u16string_view cantonese;
};

struct Category {
    const char* name;
    std::span<const Reading> readings;
};

inline constexpr Reading kNumbers[] = {
    {u"有3个", u"有三个", u"有三个"},
    {u"1,234,567人", u"一百二十三万四千五百六十七人", u"一百二十三萬四千五百六十七人"},
    {u"１２３", u"一百二十三", u"一百二十三"},
    {u"π约为3.14", u"π约为三点一四", u"π约为三點一四"},
    {u"减少-5", u"减少负五", u"减少負五"},
    {u"增长50%", u"增长百分之五十", u"增长百分之五十"},
    {u"3‰", u"千分之三", u"千分之三"},
    {u"3/4的人", u"四分之三的人", u"四分之三的人"},
    {u"3-5天", u"三到五天", u"三至五天"},
    {u"3～5天", u"三到五天", u"三至五天"},
    {u"第3名", u"第三名", u"第三名"},
    {u"2000", u"两千", u"二千"},
    {u"102", u"一百〇二", u"一百零二"},
};

// Mandarin counts two things as 两; 二 stays for digits, ordinals, dates, decimals and inside numbers.
inline constexpr Reading kTwo[] = {
    {u"2个人", u"两个人", u"二个人"},     {u"2本书", u"两本书", u"二本书"},
    {u"2次", u"两次", u"二次"},           {u"2亿", u"两亿", u"二亿"},
    {u"20000", u"两万", u"二萬"},         {u"¥2", u"两元", u"二元"},
    {u"2-3个", u"两到三个", u"二至三个"}, {u"下午2:30", u"下午两点三十分", u"下午二點三十分"},
    {u"第2名", u"第二名", u"第二名"},     {u"2月", u"二月", u"二月"},
    {u"2.5个", u"二点五个", u"二點五个"}, {u"12个", u"十二个", u"十二个"},
    {u"20个", u"二十个", u"二十个"},      {u"200个", u"二百个", u"二百个"},
};

inline constexpr Reading kDatesAndTimes[] = {
    {u"2024年", u"二〇二四年", u"二零二四年"},
    {u"2024-03-05", u"二〇二四年三月五日", u"二零二四年三月五日"},
    {u"2024/3/5", u"二〇二四年三月五日", u"二零二四年三月五日"},
    {u"3月5日", u"三月五日", u"三月五日"},
    {u"10:30", u"十点三十分", u"十點三十分"},
    {u"10:30:15", u"十点三十分十五秒", u"十點三十分十五秒"},
    {u"下午3:45", u"下午三点四十五分", u"下午三點四十五分"},
    {u"10:05", u"十点〇五分", u"十點零五分"},
    {u"比分3:2", u"比分三比二", u"比分三比二"},
};

inline constexpr Reading kDigitStrings[] = {
    {u"电话13812345678", u"电话一三八一二三四五六七八", u"电话一三八一二三四五六七八"},
    {u"010-12345678", u"〇一〇 一二三四五六七八", u"零一零 一二三四五六七八"},
    {u"0571", u"〇五七一", u"零五七一"},
    {u"版本2.0.1", u"版本二点〇点一", u"版本二點零點一"},
    {u"192.168.1.1", u"一九二点一六八点一点一", u"一九二點一六八點一點一"},
};

inline constexpr Reading kMoneyAndUnits[] = {
    {u"¥5.20", u"五点二元", u"五點二元"},
    {u"￥100", u"一百元", u"一百元"},
    {u"$100", u"一百美元", u"一百美元"},
    {u"€5", u"五欧元", u"五歐元"},
    {u"£3.50", u"三点五英镑", u"三點五英鎊"},
    {u"5.20元", u"五点二元", u"五點二元"},
    {u"5km", u"五公里", u"五公里"},
    {u"100 km/h", u"一百公里每小时", u"一百公里每小時"},
    {u"20m²", u"二十平方米", u"二十平方米"},
    {u"3kg", u"三千克", u"三公斤"},
    {u"500mg", u"五百毫克", u"五百毫克"},
    {u"2L", u"两升", u"二升"},
    {u"250mL", u"二百五十毫升", u"二百五十毫升"},
    {u"-5°C", u"零下五摄氏度", u"零下五攝氏度"},
    {u"-5℃", u"零下五摄氏度", u"零下五攝氏度"},
    {u"98.6°F", u"华氏九十八点六度", u"華氏九十八點六度"},
    {u"64GB", u"六十四吉字节", u"六十四吉字節"},
    {u"50Hz", u"五十赫兹", u"五十赫茲"},
    {u"44.1kHz", u"四十四点一千赫", u"四十四點一千赫"},
};

// Signs inside Chinese: a middle dot is a pause, a tilde before a number "about", fractions, Roman numerals and
// units of one character are read as words.
inline constexpr Reading kSigns[] = {
    {u"约翰・史密斯", u"约翰、史密斯", u"约翰、史密斯"},
    {u"《感遇・其一》", u"《感遇、其一》", u"《感遇、其一》"},
    {u"~100元", u"约一百元", u"約一百元"},
    {u"½杯水", u"二分之一杯水", u"二分之一杯水"},
    {u"1½个", u"一又二分之一个", u"一又二分之一个"},
    {u"第Ⅲ章", u"第三章", u"第三章"},
    {u"ⅩⅡ月", u"十二月", u"十二月"},
    {u"5㎏", u"五千克", u"五公斤"},
    {u"20㎡", u"二十平方米", u"二十平方米"},
    {u"每㎞", u"每公里", u"每公里"},
    {u"37℃", u"三十七摄氏度", u"三十七攝氏度"},
};

// Texts whose numbers are not the reader's to rewrite, or that have none.
inline constexpr Reading kUnchanged[] = {
    {u"今天天气很好。", u"今天天气很好。", u"今天天气很好。"},
    {u"MP3和COVID-19", u"MP3和COVID-19", u"MP3和COVID-19"},
    {u"A4纸", u"A4纸", u"A4纸"},
};

inline constexpr Category kCategories[] = {
    {"numbers", kNumbers},
    {"two", kTwo},
    {"dates and times", kDatesAndTimes},
    {"digit strings", kDigitStrings},
    {"money and units", kMoneyAndUnits},
    {"signs", kSigns},
    {"unchanged", kUnchanged},
};

}  // namespace chinese_readings
