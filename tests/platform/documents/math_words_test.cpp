// Formulas in MathML, as pandoc writes them from TeX, read in words in the page's language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/documents/html_text.h"
#include "tests/support/program_run.h"

namespace {

// The text of a page pandoc makes from Markdown @p markdown in @p language, its TeX formulas as MathML.
std::string PageText(const std::string& markdown, const std::string& language) {
    const ProgramRun pandoc = RunProgram({"pandoc", "--from", "markdown", "--to", "html5", "--mathml", "--standalone",
                                          "--metadata", "title=Formulas", "--metadata", "lang=" + language},
                                         markdown);
    if (pandoc.status != 0) return "pandoc: " + pandoc.err;
    const auto document = documents::HtmlText(pandoc.out, "", "C.UTF-8");
    return document ? document->text : "<no document>";
}

TEST(MathWordsTest, FormulasAreReadInWordsInThePagesLanguage) {
    const struct {
        const char* tex;
        const char* english;
        const char* chinese;
    } table[] = {
        {"x^2 + y^2 = r^2", "x squared plus y squared equals r squared", "x 的平方加 y 的平方等于 r 的平方"},
        {"\\frac{a}{b} - 1", "a over b minus 1", "b 分之 a 减 1"},
        {"e^{i\\pi} \\neq x_1", "e to the power of i pi is not equal to x sub 1", "e 的 i 派次方不等于 x 下标 1"},
        {"\\sqrt{x+1} \\leq \\sqrt[3]{8}", "the square root of x plus 1 is less than or equal to the cube root of 8",
         "根号 x 加 1 小于等于三次根号 8"},
        {"\\alpha \\times \\Delta", "alpha times capital delta", "阿尔法乘大写德尔塔"},
        {"\\sum_{i=1}^{n} x_i", "the sum from i equals 1 to n x sub i", "求和从 i 等于 1 到 n x 下标 i"},
        {"\\bar{x} \\approx 3.5", "x bar is approximately 3.5", "x 拔约等于 3.5"},
        {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}", "formula", "公式"},
    };
    std::string markdown;
    for (const auto& row : table) markdown += std::string("- $") + row.tex + "$\n";
    const std::string english = PageText(markdown, "en"), chinese = PageText(markdown, "zh-CN");
    std::string expectedEnglish, expectedChinese;
    for (const auto& row : table) {
        expectedEnglish += std::string(expectedEnglish.empty() ? "" : "\n\n") + row.english;
        expectedChinese += std::string(expectedChinese.empty() ? "" : "\n\n") + row.chinese;
    }
    EXPECT_EQ(english, "Formulas\n\n" + expectedEnglish);
    EXPECT_EQ(chinese, "Formulas\n\n" + expectedChinese);
}

// A formula stands where it is in the sentence, a displayed one apart; without a language named, the text beside
// it chooses; a formula hidden from readers is not read.
TEST(MathWordsTest, AFormulaIsReadWhereItStands) {
    const auto text = [](const std::string& body) {
        const auto document = documents::HtmlText("<html><body>" + body + "</body></html>", "UTF-8", "C.UTF-8");
        return document ? document->text : "<no document>";
    };
    const std::string half = "<math><mfrac><mn>1</mn><mn>2</mn></mfrac></math>";
    EXPECT_EQ(text("<p>Take " + half + ", then stop.</p>"), "Take 1 over 2, then stop.");
    EXPECT_EQ(text("<p>取" + half + "，然后停。</p>"), "取2 分之 1，然后停。");
    EXPECT_EQ(text("<p>Hence<math display='block'><mi>x</mi><mo>=</mo><mn>1</mn></math>as shown.</p>"),
              "Hence\n\nx equals 1\n\nas shown.");
    EXPECT_EQ(text("<p>Take <math aria-hidden='true'><mi>x</mi></math>it.</p>"), "Take it.");
    EXPECT_EQ(text("<p><math><mfrac><mn>1</mn></mfrac></math></p>"), "formula") << "a fraction missing a part";
}

}  // namespace
