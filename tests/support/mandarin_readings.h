#pragma once

#include <span>
#include <string_view>

/**
 * Chinese texts and the pinyin a careful reader of Mandarin speaks for them,
 * as espeak-ng's Pinyin voice takes it: a word of the text's cut as one word
 * of tone-numbered syllables, with the tones of connected speech. The front
 * end's test table, one category each, shared by its own test and by the
 * test of what the voices speak.
 */
namespace mandarin_readings {

struct Reading {
    std::u16string_view text;
    std::string_view pinyin;
};

struct Category {
    const char* name;
    std::span<const Reading> readings;
};

// Polyphonic characters read as their word has them.
inline constexpr Reading kPolyphonicWords[] = {
    {u"银行", "yin2hang2"}, {u"行长", "hang2zhang3"}, {u"重新", "chong2xin1"}, {u"长大", "zhang3da4"},
    {u"长度", "chang2du4"}, {u"音乐", "yin1yue4"},    {u"睡觉", "shui4jiao4"}, {u"还是", "hai2shi5"},
    {u"了解", "liao2jie3"}, {u"地方", "di4fang5"},    {u"得到", "de2dao4"},    {u"便宜", "pian2yi5"},
};

// Characters that are words of their own, read as their context has them.
inline constexpr Reading kPolyphonesInContext[] = {
    {u"他走了", "ta1 zou3 le5"},
    {u"他还没有来", "ta1 hai2 mei2you3 lai2"},
    {u"借了钱要还", "jie4 le5 qian2 yao4 huan2"},
    {u"他一直在银行工作", "ta1 yi4zhi2 zai4 yin2hang2 gong1zuo4"},
    {u"这个问题很难", "zhe4ge5 wen4ti2 hen3 nan2"},
    {u"我们都是好朋友", "wo3men5 dou1 shi4 hao3 peng2you5"},
};

inline constexpr Reading kOne[] = {
    {u"一个", "yi2ge5"},    // before a fourth tone
    {u"一天", "yi4tian1"},  // before the others
    {u"一起", "yi4qi3"},
    {u"第一", "di4yi1"},   // ordinal
    {u"十一", "shi2yi1"},  // counted
    {u"一月", "yi1yue4"},
    {u"统一", "tong3yi1"},       // at its word's end
    {u"看一看", "kan4yi5kan4"},  // between a verb and its repetition
    {u"一九八四年", "yi1jiu3ba1si4nian2"},
};

inline constexpr Reading kNot[] = {
    {u"不对", "bu2 dui4"}, {u"不是", "bu2shi4"}, {u"不好", "bu4hao3"}, {u"不来", "bu4 lai2"}, {u"对不起", "dui4bu5qi3"},
};

inline constexpr Reading kThirdTones[] = {
    {u"你好", "ni2hao3"},   {u"水果", "shui2guo3"}, {u"展览馆", "zhan2lan2guan3"},
    {u"小姐", "xiao2jie5"}, {u"姐姐", "jie3jie5"},
};

inline constexpr Reading kNeutralTones[] = {
    {u"朋友", "peng2you5"}, {u"衣服", "yi1fu5"},   {u"漂亮", "piao4liang5"},      {u"明白", "ming2bai5"},
    {u"休息", "xiu1xi5"},   {u"东西", "dong1xi5"}, {u"妈妈", "ma1ma5"},           {u"看看", "kan4kan5"},
    {u"桌子", "zhuo1zi5"},  {u"木头", "mu4tou5"},  {u"他们", "ta1men5"},          {u"我的", "wo3 de5"},
    {u"走走", "zou2zou5"},  {u"三个", "san1ge5"},  {u"两个人", "liang3ge5 ren2"},
};

inline constexpr Reading kRhotic[] = {
    {u"一点儿", "yi4dian3r"},
    {u"哪儿", "na3r"},
    {u"这儿", "zhe4r"},
    {u"玩儿", "wan2r"},
};

// Numbers in Chinese characters: their 一 changes its tone as words do.
inline constexpr Reading kNumbersWithOne[] = {
    {u"一百", "yi4bai3"},
    {u"一千", "yi4qian1"},
    {u"一万一千", "yi2wan4yi4qian1"},
    {u"一百零一", "yi4bai3 ling2 yi1"},
    {u"一点五", "yi1dian3 wu3"},
    {u"一又二分之一", "yi1 you4 er4fen1zhi1yi1"},
};

inline constexpr Category kCategories[] = {
    {"polyphonic words", kPolyphonicWords},
    {"polyphones in context", kPolyphonesInContext},
    {"one", kOne},
    {"not", kNot},
    {"third tones", kThirdTones},
    {"neutral tones", kNeutralTones},
    {"erhua", kRhotic},
    {"numbers with one", kNumbersWithOne},
};

}  // namespace mandarin_readings
