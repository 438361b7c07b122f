// Pictures' alternative text is left out, as a reader of the page does not see it, and read where it is asked
// for, where the picture stands, in every kind of document that keeps one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/documents/fb2_text.h"
#include "platform/documents/html_text.h"
#include "platform/documents/markdown_text.h"
#include "platform/documents/office_text.h"
#include "tests/support/zip_maker.h"

using documents::DocumentText;
using documents::ReadingOptions;

namespace {

// The picture has a run of its own between two text runs, so its words can be checked by position:
// after 前面 and before 后面. It carries both a descr and a shorter title, and the table below expects
// the descr.
const std::string kWord =
    "<?xml version='1.0' encoding='UTF-8'?><w:document "
    "xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
    "xmlns:wp='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing'><w:body><w:p>"
    "<w:r><w:t>前面</w:t></w:r><w:r><w:drawing><wp:inline><wp:extent cx='1' cy='1'/>"
    "<wp:docPr id='1' name='Picture 1' descr='一只猫在睡觉' title='猫'/></wp:inline></w:drawing></w:r>"
    "<w:r><w:t>后面</w:t></w:r></w:p></w:body></w:document>";

// Wraps one picture in the smallest text document the test needs. The frame argument goes
// unescaped into draw:frame, after draw:image, so it has to be well-formed XML; the svg prefix it
// may use is bound on the root element.
std::string LibreOffice(const std::string& frame) {
    return ZipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                  {"content.xml",
                   "<?xml version='1.0' encoding='UTF-8'?><office:document-content "
                   "xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
                   "xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0' "
                   "xmlns:draw='urn:oasis:names:tc:opendocument:xmlns:drawing:1.0' "
                   "xmlns:svg='urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0'><office:body><office:text>"
                   "<text:p>前面<draw:frame draw:name='Image1'><draw:image/>" +
                       frame + "</draw:frame>后面</text:p></office:text></office:body></office:document-content>"}});
}

// Every row is read twice, without and with the option, from the same input. The surrounding words
// 前面 and 后面 are in each input and serve as landmarks for the picture's place.
TEST(AlternativeTextTest, ReadWhereThePictureStandsOnlyWhenAskedFor) {
    using Reader = std::function<DocumentText(const ReadingOptions&)>;
    const struct {
        const char* kind;
        // The readers take different arguments, some a language or an encoding besides the bytes,
        // so each is wrapped to depend on the options alone and one loop can drive them all.
        Reader read;
        const char* alternative;
    } table[] = {
        {"HTML",
         [](const ReadingOptions& r) {
             // HtmlText returns an optional, and dereferencing it relies on this markup yielding a
             // document. The second picture has alternative text too, but aria-hidden keeps it out
             // even when descriptions are asked for.
             return *documents::HtmlText(
                 "<p>前面<img src='cat.png' alt='一只猫在睡觉'>后面"
                 "<img src='line.png' alt='装饰线' aria-hidden='true'></p>",
                 "UTF-8", "zh_CN", r);
         },
         "一只猫在睡觉"},
        {"Markdown",
         [](const ReadingOptions& r) {
             return documents::MarkdownText("前面 ![一只猫在睡觉](cat.png) 后面", "zh_CN", r);
         },
         "一只猫在睡觉"},
        {"Word",
         [](const ReadingOptions& r) {
             return documents::DocxText(ZipOf({{"word/document.xml", kWord}}), r);
         },
         "一只猫在睡觉"},
        {"LibreOffice, a description",
         [](const ReadingOptions& r) {
             // With both elements present the description is expected; the next row has only a
             // title, which then takes its place.
             return documents::OdtText(LibreOffice("<svg:title>猫</svg:title><svg:desc>一只猫在睡觉</svg:desc>"), r);
         },
         "一只猫在睡觉"},
        {"LibreOffice, a title alone",
         [](const ReadingOptions& r) { return documents::OdtText(LibreOffice("<svg:title>一只猫</svg:title>"), r); },
         "一只猫"},
        {"FictionBook",
         [](const ReadingOptions& r) {
             return documents::Fb2Text(
                 "<?xml version='1.0' encoding='UTF-8'?><FictionBook "
                 "xmlns='http://www.gribuser.ru/xml/fictionbook/2.0' xmlns:l='http://www.w3.org/1999/xlink'>"
                 "<body><section><p>前面</p><image l:href='#cat.png' alt='一只猫在睡觉'/><p>后面</p></section>"
                 "</body></FictionBook>",
                 r);
         },
         "一只猫在睡觉"},
    };
    for (const auto& row : table) {
        // Empty braces give the default options, under which the alternative text must be absent
        // while the text around it stays.
        const std::string plain = row.read({}).text;
        EXPECT_EQ(plain.find(row.alternative), std::string::npos) << row.kind << ": " << plain;
        EXPECT_NE(plain.find("前面"), std::string::npos) << row.kind;
        const std::string described = row.read({.alternativeText = true}).text;
        const std::size_t at = described.find(row.alternative);
        // This has to be fatal: at is compared below, and npos, the largest value, would make the
        // next check pass for a picture that was never read.
        ASSERT_NE(at, std::string::npos) << row.kind << ": " << described;
        // If the leading words were lost, find would give npos, which is not less than at, so this
        // fails then as well.
        EXPECT_LT(described.find("前面"), at) << row.kind << ": " << described;
        EXPECT_GT(described.find("后面"), at) << row.kind << ": " << described;
        // Only the HTML row contains this picture; for the other rows the check holds by itself.
        EXPECT_EQ(described.find("装饰线"), std::string::npos) << row.kind << ": a hidden picture stays unread";
        EXPECT_EQ(described.find("猫猫"), std::string::npos) << row.kind << ": a description, not its title too";
    }
}

}  // namespace
