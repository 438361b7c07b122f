// Office documents as a reader sees them: made by pandoc, and hand-made for what Word and LibreOffice write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/documents/office_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/zip_maker.h"

namespace fs = std::filesystem;
using documents::DocumentText;

namespace {

// The same document made by pandoc into both formats reads the same: its blocks apart, a table row on a
// line, bullets without their marks and a numbered list with its numbers, no footnote, chapters at the
// top-level headings under their titles, the title and author.
TEST(OfficeTextTest, PandocsDocumentsAreReadAsAReaderSeesThem) {
    // The process id in the name keeps two runs of the test at the same time from writing into
    // each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("pandoc-office-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before pandoc opens it. The front matter supplies the title and author that are
    // checked both as leading text and as metadata.
    std::ofstream(folder / "doc.md") << "---\ntitle: 春天的故事\nauthor: 王小明\n---\n\n"
                                        "# 第一章 开始\n\n今天是2024年3月5日，天气很好。我用iPhone打电话[^1]。\n\n"
                                        "| 甲 | 乙 |\n|---|---|\n| 一 | 二 |\n\n## 小节\n\n- 第一\n- 第二\n\n"
                                        "1. 打开\n2. 关上\n    a. 再打开\n\n见第2步。\n\n"
                                        "# 第二章 公园\n\n我们去公园散步。\n\n[^1]: 这是注释。\n";
    // One expected text serves both formats, so any difference between the two readers shows as a
    // failure; the kind streamed after each check tells which one failed.
    for (const char* kind : {"docx", "odt"}) {
        const fs::path file = folder / (std::string("doc.") + kind);
        // No output format is named: pandoc takes it from the extension of the output file, docx
        // or odt.
        const ProgramRun pandoc = RunProgram({"pandoc", (folder / "doc.md").string(), "-o", file.string()});
        ASSERT_EQ(pandoc.status, 0) << pandoc.err;
        const std::string bytes = FileBytes(file);
        // Wrapping the literal in std::string makes this compare characters; two plain char
        // pointers would be compared by address.
        const bool docx = kind == std::string("docx");
        // Both formats are zip archives, so being a zip is not enough: each check must accept its
        // own kind and refuse the other.
        EXPECT_EQ(documents::LooksLikeDocx(bytes), docx);
        EXPECT_EQ(documents::LooksLikeOdt(bytes), !docx);
        const DocumentText text = docx ? documents::DocxText(bytes) : documents::OdtText(bytes);
        // The list numbers "1.", "2." and "a." are not stored as paragraph text in either format,
        // so the reader has to work them out from the list's numbering, while the 2 in "见第2步" is
        // typed text and simply stays. The note's mark goes along with its body: "打电话[^1]。"
        // becomes "打电话。".
        EXPECT_EQ(text.text,
                  "春天的故事\n\n王小明\n\n第一章 开始\n\n今天是2024年3月5日，天气很好。我用iPhone打电话。\n\n"
                  "甲 乙\n\n一 二\n\n小节\n\n第一\n\n第二\n\n1. 打开\n\n2. 关上\n\na. 再打开\n\n见第2步。\n\n"
                  "第二章 公园\n\n我们去公园散步。")
            << kind;
        // Two, although four lines look like headings: the title is no chapter, and "小节" is a
        // second-level heading that stays in the text only. The assertion ends the test here on
        // another count, before the indexing below could run past the end.
        ASSERT_EQ(text.chapters.size(), 2u) << kind;
        EXPECT_EQ(text.chapters[0].title, "第一章 开始") << kind;
        // The start is an offset into the UTF-8 text as substr counts it, in bytes, and points at
        // the heading itself, not at the paragraph after it.
        EXPECT_EQ(text.text.substr(text.chapters[1].start), "第二章 公园\n\n我们去公园散步。") << kind;
        EXPECT_EQ(text.chapters[1].title, "第二章 公园") << kind;
        EXPECT_EQ(text.title, "春天的故事") << kind;
        EXPECT_EQ(text.author, "王小明") << kind;
    }
    fs::remove_all(folder);
}

// Both the main part and the styles part need this declaration, since the w prefix has no meaning
// in an XML document that does not bind it.
const char* kWordNamespace = "xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'";

// Wraps paragraphs in the smallest main part that has a body. Only the w prefix is declared, so a
// body using other prefixes, such as the text box below, needs a root element of its own.
std::string WordDocument(const std::string& body) {
    return std::string("<?xml version='1.0' encoding='UTF-8'?><w:document ") + kWordNamespace + "><w:body>" + body +
           "</w:body></w:document>";
}

// What Word writes and no reader sees: Chinese Word's heading styles (ids "1" and "2", named in English), a
// deletion kept as a tracked change, hidden text, a field's code, a table of contents, a comment's mark.
TEST(OfficeTextTest, WordsHiddenPartsAreNotReadAndItsHeadingStylesAreFound) {
    // The id "1" does not say that the style is a heading; only its name "heading 1" does. "Normal
    // Indent" is the contrast: a named paragraph style that must not start a chapter.
    const std::string styles = std::string("<w:styles ") + kWordNamespace +
                               "><w:style w:type='paragraph' w:styleId='1'><w:name w:val='heading 1'/></w:style>"
                               "<w:style w:type='paragraph' w:styleId='a3'><w:name w:val='Normal Indent'/>"
                               "</w:style></w:styles>";
    // The last paragraph has no style at all, only an outline level, which Word counts from 0, so
    // 0 is the top level. In the second paragraph, xml:space='preserve' keeps the blank after
    // "天气", which must survive when the deletion next to it is dropped and the insertion is kept.
    const std::string body =
        "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val='Table of Contents'/></w:docPartObj></w:sdtPr>"
        "<w:sdtContent><w:p><w:r><w:t>目录 第一章 ........ 1</w:t></w:r></w:p></w:sdtContent></w:sdt>"
        "<w:p><w:pPr><w:pStyle w:val='1'/></w:pPr><w:r><w:t>第一章</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val='a3'/></w:pPr><w:r><w:t xml:space='preserve'>天气 </w:t></w:r>"
        "<w:del><w:r><w:delText>很坏</w:delText></w:r></w:del><w:ins><w:r><w:t>很好</w:t></w:r></w:ins>"
        "<w:r><w:rPr><w:vanish/></w:rPr><w:t>隐藏</w:t></w:r><w:r><w:fldChar w:fldCharType='begin'/></w:r>"
        "<w:r><w:instrText>PAGE \\* MERGEFORMAT</w:instrText></w:r><w:r><w:fldChar w:fldCharType='end'/></w:r>"
        "<w:r><w:t>。</w:t></w:r><w:r><w:commentReference w:id='0'/></w:r><w:r><w:tab/><w:t>下</w:t><w:br/>"
        "<w:t>一行</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:outlineLvl w:val='0'/></w:pPr><w:r><w:t>第二章</w:t></w:r></w:p>";
    // The package has no relationships, so the main part and the styles must be found at their
    // usual places under word/.
    const DocumentText text =
        documents::DocxText(ZipOf({{"word/document.xml", WordDocument(body)}, {"word/styles.xml", styles}}));
    // The blank after "天气" was typed, the one before "下" comes from the tab, and the single
    // newline comes from the line break, which does not start a new paragraph.
    EXPECT_EQ(text.text, "第一章\n\n天气 很好。 下\n一行\n\n第二章");
    ASSERT_EQ(text.chapters.size(), 2u);
    // The two chapters are found in different ways: this one by its style's name, the next by the
    // outline level set on the paragraph.
    EXPECT_EQ(text.chapters[0].title, "第一章");
    EXPECT_EQ(text.chapters[1].title, "第二章");
}

// Text in Word's text boxes and shapes is read where the box is anchored, once, though Word writes each box twice
// (as a drawing, and as an older picture for older readers); text hidden by a character or paragraph style, or a
// style it is based on, is not read; and the main part is the one the package's relationships name.
TEST(OfficeTextTest, WordsTextBoxesAreReadAndItsStyledHiddenTextIsNot) {
    // SubNote sets nothing itself and is hidden only through Note. Shown is based on Note too, but
    // its own vanish with the value 0 overrides what it inherits, so the nearest setting in the
    // chain decides.
    const std::string styles =
        std::string("<w:styles ") + kWordNamespace +
        "><w:style w:type='character' w:styleId='Secret'><w:rPr><w:vanish/></w:rPr></w:style>"
        "<w:style w:type='paragraph' w:styleId='Note'><w:rPr><w:vanish/></w:rPr></w:style>"
        "<w:style w:type='paragraph' w:styleId='SubNote'><w:basedOn w:val='Note'/></w:style>"
        "<w:style w:type='paragraph' w:styleId='Shown'><w:basedOn w:val='Note'/><w:rPr><w:vanish w:val='0'/>"
        "</w:rPr></w:style></w:styles>";
    // The box's paragraph lies inside a run of the outer paragraph, so paragraphs nest here; the
    // inner one has to come out as a block of its own.
    const std::string box =
        "<w:r><mc:AlternateContent><mc:Choice Requires='wps'><w:drawing><wp:anchor><a:graphic><a:graphicData>"
        "<wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>框里的字。</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
        "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape>"
        "<v:textbox><w:txbxContent><w:p><w:r><w:t>框里的字。</w:t></w:r></w:p></w:txbxContent></v:textbox>"
        "</v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
    const std::string body =
        "<w:p><w:r><w:t>开头。</w:t></w:r><w:r><w:rPr><w:rStyle w:val='Secret'/></w:rPr><w:t>秘密</w:t></w:r>" + box +
        "</w:p><w:p><w:pPr><w:pStyle w:val='SubNote'/></w:pPr><w:r><w:t>隐藏的段落</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val='Shown'/></w:pPr><w:r><w:t>结尾。</w:t></w:r></w:p>";
    // The wp, a and wps prefixes are bound to short names instead of their usual URIs, so this
    // test passes only if the reader finds the box without relying on those.
    const std::string document =
        std::string("<?xml version='1.0' encoding='UTF-8'?><w:document ") + kWordNamespace +
        " xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' xmlns:wp='wp' xmlns:a='a' "
        "xmlns:wps='wps' xmlns:v='urn:schemas-microsoft-com:vml'><w:body>" +
        body + "</w:body></w:document>";
    // This target is relative to the root of the package, giving text/main.xml.
    const std::string relationships =
        "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'><Relationship Id='r1' "
        "Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument' "
        "Target='text/main.xml'/></Relationships>";
    // This target is relative to the folder of the part that owns the relationship: looks.xml,
    // named from text/main.xml, is text/looks.xml.
    const std::string mainRelationships =
        "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'><Relationship Id='r1' "
        "Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles' "
        "Target='looks.xml'/></Relationships>";
    // There is no word/document.xml here, so both recognising the package and reading it must do
    // without that name.
    const std::string package = ZipOf({{"[Content_Types].xml", "<Types/>"},
                                       {"_rels/.rels", relationships},
                                       {"text/main.xml", document},
                                       {"text/_rels/main.xml.rels", mainRelationships},
                                       {"text/looks.xml", styles},
                                       {"word/fonts.xml", "<fonts/>"}});
    EXPECT_TRUE(documents::LooksLikeDocx(package));
    // The hidden paragraph leaves no empty block behind: there is just one blank line between the
    // box's text and the ending.
    EXPECT_EQ(documents::DocxText(package).text, "开头。\n\n框里的字。\n\n结尾。");
}

// LibreOffice's hidden text: a paragraph whose style, or its style's parent, does not display its text, a
// section shown nowhere, a hidden paragraph whose condition holds.
TEST(OfficeTextTest, OpenDocumentsHiddenTextIsNotRead) {
    const std::string namespaces =
        "xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
        "xmlns:style='urn:oasis:names:tc:opendocument:xmlns:style:1.0' "
        "xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0'";
    // P1 sets no display itself and names a parent that this part does not define. The hidden span
    // carries its own trailing blank, so dropping it whole leaves "Also " and "shown." with one
    // space between them.
    const std::string content =
        "<?xml version='1.0' encoding='UTF-8'?><office:document-content " + namespaces +
        "><office:automatic-styles><style:style style:name='P1' style:family='paragraph' "
        "style:parent-style-name='Hidden'/><style:style style:name='T1' style:family='text'><style:text-properties "
        "text:display='none'/></style:style></office:automatic-styles><office:body><office:text>"
        "<text:p>Shown.</text:p><text:p text:style-name='P1'>Hidden by a parent style.</text:p>"
        "<text:p>Also <text:span text:style-name='T1'>not this </text:span>shown.</text:p>"
        "<text:section text:name='S' text:display='none'><text:p>A hidden section.</text:p></text:section>"
        "<text:hidden-paragraph text:is-hidden='true'>Conditionally hidden.</text:hidden-paragraph>"
        "</office:text></office:body></office:document-content>";
    // The parent style lives in a different part from the style that names it, so the lookup has
    // to go from the automatic styles in content.xml to the common ones here.
    const std::string styles = "<office:document-styles " + namespaces +
                               "><office:styles><style:style style:name='Hidden' style:family='paragraph'>"
                               "<style:text-properties text:display='none'/></style:style></office:styles>"
                               "</office:document-styles>";
    const DocumentText text = documents::OdtText(ZipOf(
        {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}, {"styles.xml", styles}}));
    EXPECT_EQ(text.text, "Shown.\n\nAlso shown.");
}

// What LibreOffice writes and no reader sees: a footnote, a comment, a tracked deletion, an index; its
// spaces and line breaks are read as what they stand for.
TEST(OfficeTextTest, LibreOfficesHiddenPartsAreNotRead) {
    // The deletion, the index, the note and the comment each hold ordinary text:p elements, so
    // collecting every paragraph would read them all. The line breaks and indentation between the
    // blocks are layout of the XML and must not reach the text.
    const std::string content =
        "<?xml version='1.0' encoding='UTF-8'?><office:document-content "
        "xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
        "xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/'><office:body><office:text>\n"
        "  <text:tracked-changes><text:changed-region><text:deletion><text:p>Deleted.</text:p></text:deletion>"
        "</text:changed-region></text:tracked-changes>\n"
        "  <text:table-of-content><text:index-body><text:p>Contents 1</text:p></text:index-body>"
        "</text:table-of-content>\n"
        "  <text:h text:outline-level='1'>One</text:h>\n"
        "  <text:p>A<text:s text:c='3'/>claim<text:note><text:note-citation>1</text:note-citation><text:note-body>"
        "<text:p>The note.</text:p></text:note-body></text:note>.<office:annotation><text:p>A comment.</text:p>"
        "</office:annotation><text:line-break/>Next line.</text:p>\n"
        "  <text:h>Two</text:h>\n"
        "</office:text></office:body></office:document-content>";
    // Both a first author and a last editor are given, so that taking dc:creator for the author
    // would fail.
    const std::string meta =
        "<office:document-meta xmlns:office='urn:oasis:names:tc:opendocument:xmlns:office:1.0' "
        "xmlns:meta='urn:oasis:names:tc:opendocument:xmlns:meta:1.0' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
        "<office:meta><dc:title>The Title</dc:title><meta:initial-creator>The Author</meta:initial-creator>"
        "<dc:creator>Whoever Saved It Last</dc:creator></office:meta></office:document-meta>";
    const DocumentText text = documents::OdtText(
        ZipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}, {"meta.xml", meta}}));
    // The three spaces that text:s stands for come out as one, and the full stop closes up to
    // "claim" once the note between them is gone.
    EXPECT_EQ(text.text, "One\n\nA claim.\nNext line.\n\nTwo");
    // The second heading names no outline level and still counts as top-level.
    ASSERT_EQ(text.chapters.size(), 2u);
    EXPECT_EQ(text.title, "The Title");
    EXPECT_EQ(text.author, "The Author");
}

TEST(OfficeTextTest, ADocumentWithoutItsBodySaysWhy) {
    // The docx flag picks the reader for each row. The last archive has no mimetype entry, yet the
    // complaint is about content.xml, so OdtText does not refuse a document for lacking that
    // entry.
    const struct {
        std::string bytes;
        bool docx;
        std::string why;
    } table[] = {
        {"not a zip at all", true, "not a zip archive"},
        {ZipOf({{"word/styles.xml", "<styles/>"}}), true, "it lacks word/document.xml"},
        {ZipOf({{"word/document.xml", "<document/>"}}), true, "it has no body"},
        {ZipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}}), false, "it lacks content.xml"},
        {ZipOf({{"content.xml", "not xml"}}), false, "content.xml is not XML"},
    };
    for (const auto& row : table) {
        try {
            // The text returned is dropped, because only the exception matters here.
            row.docx ? documents::DocxText(row.bytes) : documents::OdtText(row.bytes);
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining rows are still tried.
            ADD_FAILURE() << row.why << ": read";
        } catch (const documents::UnreadableDocument& why) {
            // The whole message is compared, so rewording it in a reader means changing the table
            // too. An exception of another type is not caught here and fails the test.
            EXPECT_EQ(std::string(why.what()), row.why);
        }
    }
}

}  // namespace
