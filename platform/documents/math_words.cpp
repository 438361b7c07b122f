#include "platform/documents/math_words.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/documents/xml_nodes.h"
#include "platform/text/characters.h"

namespace documents {

namespace {

// How a symbol is read, in English and in Chinese; an empty word is not read (a bracket, an invisible operator).
struct SymbolWords {
    std::string_view symbol, english, chinese;
};

constexpr std::array kSymbols = {
    SymbolWords{"=", "equals", "等于"},
    SymbolWords{"+", "plus", "加"},
    SymbolWords{"-", "minus", "减"},
    SymbolWords{"\u2212", "minus", "减"},
    SymbolWords{"\u00d7", "times", "乘"},
    SymbolWords{"\u22c5", "times", "乘"},
    SymbolWords{"\u00b7", "times", "乘"},
    SymbolWords{"*", "times", "乘"},
    SymbolWords{"\u00f7", "divided by", "除以"},
    SymbolWords{"/", "divided by", "除以"},
    SymbolWords{"\u00b1", "plus or minus", "正负"},
    SymbolWords{"<", "is less than", "小于"},
    SymbolWords{">", "is greater than", "大于"},
    SymbolWords{"\u2264", "is less than or equal to", "小于等于"},
    SymbolWords{"\u2265", "is greater than or equal to", "大于等于"},
    SymbolWords{"\u2260", "is not equal to", "不等于"},
    SymbolWords{"\u2248", "is approximately", "约等于"},
    SymbolWords{"\u2261", "is identical to", "恒等于"},
    SymbolWords{"\u221d", "is proportional to", "正比于"},
    SymbolWords{"\u2192", "tends to", "趋于"},
    SymbolWords{"\u21d2", "implies", "推出"},
    SymbolWords{"\u2208", "is in", "属于"},
    SymbolWords{"\u2209", "is not in", "不属于"},
    SymbolWords{"\u2282", "is a subset of", "包含于"},
    SymbolWords{"\u222a", "union", "并"},
    SymbolWords{"\u2229", "intersection", "交"},
    SymbolWords{"\u221e", "infinity", "无穷大"},
    SymbolWords{"\u2211", "the sum", "求和"},
    SymbolWords{"\u220f", "the product", "求积"},
    SymbolWords{"\u222b", "the integral", "积分"},
    SymbolWords{"lim", "the limit", "极限"},
    SymbolWords{"\u2202", "partial", "偏"},
    SymbolWords{"\u2207", "nabla", "梯度"},
    SymbolWords{"\u2032", "prime", "撇"},
    SymbolWords{"!", "factorial", "的阶乘"},
    SymbolWords{"%", "percent", "百分号"},
    SymbolWords{"\u00b0", "degrees", "度"},
    SymbolWords{"(", "", ""},
    SymbolWords{")", "", ""},
    SymbolWords{"[", "", ""},
    SymbolWords{"]", "", ""},
    SymbolWords{"{", "", ""},
    SymbolWords{"}", "", ""},
    SymbolWords{"\u2061", "", ""},  // function application
    SymbolWords{"\u2062", "", ""},  // invisible times
    SymbolWords{"\u2063", "", ""},  // invisible separator
    SymbolWords{"\u2064", "", ""},  // invisible plus
    // Greek letters, as mathematics reads them.
    SymbolWords{"\u03b1", "alpha", "阿尔法"},
    SymbolWords{"\u03b2", "beta", "贝塔"},
    SymbolWords{"\u03b3", "gamma", "伽马"},
    SymbolWords{"\u0393", "capital gamma", "大写伽马"},
    SymbolWords{"\u03b4", "delta", "德尔塔"},
    SymbolWords{"\u0394", "capital delta", "大写德尔塔"},
    SymbolWords{"\u03b5", "epsilon", "艾普西隆"},
    SymbolWords{"\u03f5", "epsilon", "艾普西隆"},
    SymbolWords{"\u03b6", "zeta", "泽塔"},
    SymbolWords{"\u03b7", "eta", "伊塔"},
    SymbolWords{"\u03b8", "theta", "西塔"},
    SymbolWords{"\u0398", "capital theta", "大写西塔"},
    SymbolWords{"\u03b9", "iota", "约塔"},
    SymbolWords{"\u03ba", "kappa", "卡帕"},
    SymbolWords{"\u03bb", "lambda", "兰姆达"},
    SymbolWords{"\u039b", "capital lambda", "大写兰姆达"},
    SymbolWords{"\u03bc", "mu", "缪"},
    SymbolWords{"\u03bd", "nu", "纽"},
    SymbolWords{"\u03be", "xi", "克西"},
    SymbolWords{"\u03c0", "pi", "派"},
    SymbolWords{"\u03a0", "capital pi", "大写派"},
    SymbolWords{"\u03c1", "rho", "柔"},
    SymbolWords{"\u03c3", "sigma", "西格玛"},
    SymbolWords{"\u03a3", "capital sigma", "大写西格玛"},
    SymbolWords{"\u03c4", "tau", "陶"},
    SymbolWords{"\u03c6", "phi", "斐"},
    SymbolWords{"\u03d5", "phi", "斐"},
    SymbolWords{"\u03a6", "capital phi", "大写斐"},
    SymbolWords{"\u03c7", "chi", "卡伊"},
    SymbolWords{"\u03c8", "psi", "普西"},
    SymbolWords{"\u03a8", "capital psi", "大写普西"},
    SymbolWords{"\u03c9", "omega", "欧米伽"},
    SymbolWords{"\u03a9", "capital omega", "大写欧米伽"},
};

// Accents over a letter: x̄ is "x bar".
constexpr std::array kAccents = {
    SymbolWords{"\u00af", "bar", "拔"},      SymbolWords{"\u203e", "bar", "拔"},
    SymbolWords{"^", "hat", "帽"},           SymbolWords{"\u02c6", "hat", "帽"},
    SymbolWords{"~", "tilde", "波浪"},       SymbolWords{"\u02dc", "tilde", "波浪"},
    SymbolWords{"\u20d7", "vector", "向量"}, SymbolWords{"\u2192", "vector", "向量"},
    SymbolWords{"\u02d9", "dot", "点"},
};

// The words of a formula, read an element at a time.
class FormulaReader {
public:
    explicit FormulaReader(bool chinese) : chinese_(chinese) {}

    /** Reads @p node and what it holds. */
    void Read(xmlNode* node);

    /** The words read, or "formula" where any part could not be read. */
    std::string Words() const;

private:
    // The @p english or @p chinese word.
    void Say(std::string_view english, std::string_view chinese) { Say(std::string(chinese_ ? chinese : english)); }
    void Say(std::string word) {
        if (!word.empty()) words_.push_back(std::move(word));
    }
    // A token's text: a symbol's words where it has them, else as it stands.
    void SayToken(xmlNode* token);
    void ReadChildren(xmlNode* node) {
        for (xmlNode* child = node->children; child; child = child->next) Read(child);
    }
    // The element children of @p node, and whether there are @p count of them; a formula with another count is
    // not read.
    std::vector<xmlNode*> Arguments(xmlNode* node, std::size_t count);
    void ReadPower(xmlNode* exponent);
    // What stands under and over a sum, a product, an integral or a limit (@p base), where given.
    void ReadLimits(xmlNode* base, xmlNode* under, xmlNode* over);

    const bool chinese_;
    std::vector<std::string> words_;
    bool unread_ = false;
};

std::string Trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The words for @p text among @p symbols; nullptr where it is none of them.
template <std::size_t N>
const SymbolWords* Find(const std::array<SymbolWords, N>& symbols, std::string_view text) {
    const auto found = std::find_if(symbols.begin(), symbols.end(),
                                    [text](const SymbolWords& symbol) { return symbol.symbol == text; });
    return found == symbols.end() ? nullptr : &*found;
}

void FormulaReader::SayToken(xmlNode* token) {
    const std::string text = Trimmed(Content(token));
    if (const SymbolWords* symbol = Find(kSymbols, text))
        Say(symbol->english, symbol->chinese);
    else
        Say(text);
}

std::vector<xmlNode*> FormulaReader::Arguments(xmlNode* node, std::size_t count) {
    std::vector<xmlNode*> arguments;
    for (xmlNode* child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) arguments.push_back(child);
    if (arguments.size() != count) unread_ = true;
    arguments.resize(count, nullptr);
    return arguments;
}

void FormulaReader::ReadPower(xmlNode* exponent) {
    const std::string text = exponent ? Trimmed(Content(exponent)) : std::string();
    if (text == "2") return Say("squared", "的平方");
    if (text == "3") return Say("cubed", "的立方");
    if (text == "\u2032" || text == "\u2033") return SayToken(exponent);
    Say("to the power of", "的");
    Read(exponent);
    Say("", "次方");
}

// Whether @p base takes limits under and over it, or beside it as subscripts: ∑, ∫, lim.
bool TakesLimits(xmlNode* base) {
    static constexpr std::string_view kLimited[] = {"\u2211", "\u220f", "\u222b", "\u222e", "\u22c3", "\u22c2", "lim"};
    const std::string text = base ? Trimmed(Content(base)) : std::string();
    return std::find(std::begin(kLimited), std::end(kLimited), text) != std::end(kLimited);
}

void FormulaReader::ReadLimits(xmlNode* base, xmlNode* under, xmlNode* over) {
    if (under) {
        // The limit as x tends to 0; the sum from i equals 1.
        if (base && Trimmed(Content(base)) == "lim")
            Say("as", "当");
        else
            Say("from", "从");
        Read(under);
    }
    if (over) {
        Say("to", "到");
        Read(over);
    }
}

void FormulaReader::Read(xmlNode* node) {
    if (!node || unread_ || node->type != XML_ELEMENT_NODE) return;
    const std::string_view name = reinterpret_cast<const char*>(node->name);
    if (name == "mi" || name == "mn" || name == "mo" || name == "mtext" || name == "ms") {
        SayToken(node);
    } else if (name == "math" || name == "mrow" || name == "mstyle" || name == "mpadded" || name == "mfenced" ||
               name == "merror") {
        ReadChildren(node);
    } else if (name == "semantics") {
        // Its first child is the formula; the rest are other ways of writing it (TeX, content MathML).
        for (xmlNode* child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) return Read(child);
    } else if (name == "annotation" || name == "annotation-xml" || name == "mphantom" || name == "mspace" ||
               name == "none" || name == "malignmark" || name == "maligngroup") {
        return;
    } else if (name == "mfrac") {
        const auto parts = Arguments(node, 2);
        if (chinese_) {
            Read(parts[1]);
            Say("分之");
            Read(parts[0]);
        } else {
            Read(parts[0]);
            Say("over");
            Read(parts[1]);
        }
    } else if (name == "msup") {
        const auto parts = Arguments(node, 2);
        Read(parts[0]);
        ReadPower(parts[1]);
    } else if (name == "msub") {
        const auto parts = Arguments(node, 2);
        Read(parts[0]);
        if (TakesLimits(parts[0])) return ReadLimits(parts[0], parts[1], nullptr);
        Say("sub", "下标");
        Read(parts[1]);
    } else if (name == "msubsup") {
        const auto parts = Arguments(node, 3);
        Read(parts[0]);
        if (TakesLimits(parts[0])) return ReadLimits(parts[0], parts[1], parts[2]);
        Say("sub", "下标");
        Read(parts[1]);
        ReadPower(parts[2]);
    } else if (name == "msqrt") {
        Say("the square root of", "根号");
        ReadChildren(node);
    } else if (name == "mroot") {
        const auto parts = Arguments(node, 2);
        if (Trimmed(parts[1] ? Content(parts[1]) : "") == "3") {
            Say("the cube root of", "三次根号");
        } else {
            Say("the root of order", "");
            Read(parts[1]);
            Say("of", "次根号");
        }
        Read(parts[0]);
    } else if (name == "mover" || name == "munder" || name == "munderover") {
        const auto parts = Arguments(node, name == "munderover" ? 3 : 2);
        Read(parts[0]);
        // An accent over a letter (x̄, â) is read after it; else what stands under and over are limits.
        const SymbolWords* accent = name == "mover" && parts[1] ? Find(kAccents, Trimmed(Content(parts[1]))) : nullptr;
        if (accent)
            Say(accent->english, accent->chinese);
        else if (name == "munder")
            ReadLimits(parts[0], parts[1], nullptr);
        else if (name == "mover")
            ReadLimits(parts[0], nullptr, parts[1]);
        else
            ReadLimits(parts[0], parts[1], parts[2]);
    } else {
        unread_ = true;  // tables, matrices, prescripts, long division: not read word by word
    }
}

std::string FormulaReader::Words() const {
    if (unread_ || words_.empty()) return chinese_ ? "公式" : "formula";
    // Words apart by a space, but Chinese ones run on as Chinese is written.
    std::string words;
    for (const std::string& word : words_) {
        if (!words.empty() && !(text::IsHan(text::LastCharacter(words)) && text::IsHan(text::CharacterAt(word, 0))))
            words += ' ';
        words += word;
    }
    return words;
}

}  // namespace

std::string MathInWords(xmlNode* math, bool chinese) {
    FormulaReader reader(chinese);
    reader.Read(math);
    return reader.Words();
}

}  // namespace documents
