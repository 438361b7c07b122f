// EPUB books as a reader sees them: one made by pandoc, and hand-made ones for what pandoc never makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/documents/epub_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/zip_maker.h"

using documents::EpubText;
using documents::LooksLikeEpub;

namespace fs = std::filesystem;

namespace {

// Both hand-made books share this container, so each must store its package at OEBPS/content.opf.
// The paths in the manifest are relative to that folder: text/one.xhtml there is
// OEBPS/text/one.xhtml in the archive.
const std::string kContainer =
    "<?xml version='1.0'?><container version='1.0' xmlns='urn:oasis:names:tc:opendocument:xmlns:container'>"
    "<rootfiles><rootfile full-path='OEBPS/content.opf' media-type='application/oebps-package+xml'/></rootfiles>"
    "</container>";

// The body is inserted as it is, so it must be markup already. The head's title is "t" on each
// page, and no test expects a chapter called that: chapter titles come from the contents, a
// heading or the first line.
std::string Page(const std::string& body) {
    return "<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'><head><title>t</title>"
           "</head><body>" +
           body + "</body></html>";
}

// An EPUB 2 book: its spine in another order than its files, one part outside the reading order, a name
// with an escaped character.
std::vector<std::pair<std::string, std::string>> HandMadeBook() {
    // The spine runs b, c, a, which makes "two parts.xhtml" the first document read and one.xhtml
    // the last. The cover is named the EPUB 2 way: the meta element's content is the manifest id
    // p, which leads to cover.jpg and its media type.
    const std::string package =
        "<?xml version='1.0'?><package xmlns='http://www.idpf.org/2007/opf' version='2.0'>"
        "<metadata xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>B</dc:title><dc:language>en-GB</dc:language>"
        "<dc:creator>First Author</dc:creator><dc:creator>Second Author</dc:creator><meta name='cover' content='p'/>"
        "</metadata><manifest><item id='a' href='text/one.xhtml' media-type='application/xhtml+xml'/>"
        "<item id='b' href='text/two%20parts.xhtml' media-type='application/xhtml+xml'/>"
        "<item id='c' href='text/notes.xhtml' media-type='application/xhtml+xml'/>"
        "<item id='p' href='cover.jpg' media-type='image/jpeg'/>"
        "<item id='n' href='toc.ncx' media-type='application/x-dtbncx+xml'/></manifest>"
        "<spine toc='n'><itemref idref='b'/><itemref idref='c' linear='no'/><itemref idref='a'/></spine></package>";
    // The NCX names the second part only; the first is called by its heading.
    const std::string ncx =
        "<?xml version='1.0'?><ncx xmlns='http://www.daisy.org/z3986/2005/ncx/' version='2005-1'><navMap>"
        "<navPoint id='n1'><navLabel><text>The Second\n Part</text></navLabel><content src='text/one.xhtml#top'/>"
        "</navPoint></navMap></ncx>";
    // Tests below change this list by position, so keep its order: 1 is the container, 5 is
    // one.xhtml, 6 is "two parts.xhtml" and the last is notes.xhtml. The name at 6 has a real
    // space, where the manifest writes %20.
    return {{"mimetype", "application/epub+zip"},
            {"META-INF/container.xml", kContainer},
            {"OEBPS/content.opf", package},
            {"OEBPS/toc.ncx", ncx},
            {"OEBPS/cover.jpg", "\xFF\xD8\xFF\xE0 a picture"},
            {"OEBPS/text/one.xhtml", Page("<h1>Two</h1><p>The end.</p>")},
            {"OEBPS/text/two parts.xhtml", Page("<h1>One</h1><p>It begins.</p>")},
            {"OEBPS/text/notes.xhtml", Page("<p>A note.</p>")}};
}

// Needs the programs convert and pandoc, as the book is made anew on each run.
TEST(EpubTextTest, APandocBookIsReadInItsSpinesOrderAsAReaderSeesIt) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("pandoc-book-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const ProgramRun picture = RunProgram({"convert", "-size", "60x80", "xc:red", (folder / "cover.png").string()});
    ASSERT_EQ(picture.status, 0) << picture.err;
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before pandoc opens it.
    std::ofstream(folder / "book.md") << "---\ntitle: 春天的故事\nauthor: 王小明\nlang: zh-CN\n---\n\n"
                                         "# 第一章 开始\n\n今天是2024年3月5日，天气很好。我用iPhone打电话[^1]。\n\n"
                                         "# 第二章 公园\n\n我们去公园散步，看见了很多花。\n\n"
                                         "[^1]: 这是注释。\n";
    const ProgramRun pandoc =
        RunProgram({"pandoc", (folder / "book.md").string(), "--epub-cover-image=" + (folder / "cover.png").string(),
                    "-o", (folder / "book.epub").string()});
    ASSERT_EQ(pandoc.status, 0) << pandoc.err;
    // Both files are loaded before the folder is removed; everything after works on the bytes in
    // memory.
    const std::string bytes = FileBytes(folder / "book.epub");
    const std::string cover = FileBytes(folder / "cover.png");
    fs::remove_all(folder);
    EXPECT_TRUE(LooksLikeEpub(bytes));
    const documents::DocumentText book = EpubText(bytes, "C.UTF-8");
    // The title page gives the title and author lines. The footnote's marker is gone from its
    // sentence, while the note itself is read at the end of the chapter that refers to it.
    EXPECT_EQ(
        book.text,
        "春天的故事\n\n王小明\n\n第一章 开始\n\n今天是2024年3月5日，天气很好。我用iPhone打电话。\n\n这是注释。\n\n"
        "第二章 公园\n\n我们去公园散步，看见了很多花。");
    EXPECT_EQ(book.language, "zh-CN");
    EXPECT_EQ(book.title, "春天的故事");
    EXPECT_EQ(book.author, "王小明");
    EXPECT_EQ(book.cover.type, "image/png");
    // The cover must come back byte for byte as the file given to pandoc.
    EXPECT_EQ(book.cover.bytes, cover);
    // A chapter begins with each part of the book (the cover, without text, is none): the title page, called by
    // its heading, and the two chapters, as the navigation document calls them.
    ASSERT_EQ(book.chapters.size(), 3u);
    EXPECT_EQ(book.chapters[0].start, 0u);
    EXPECT_EQ(book.chapters[0].title, "春天的故事");
    // rfind with position 0 can match only at the very start, so this asks whether the text from
    // the chapter's start begins with its heading.
    EXPECT_EQ(book.text.substr(book.chapters[1].start).rfind("第一章 开始", 0), 0u);
    EXPECT_EQ(book.chapters[1].title, "第一章 开始");
    EXPECT_EQ(book.text.substr(book.chapters[2].start).rfind("第二章 公园", 0), 0u);
    EXPECT_EQ(book.chapters[2].title, "第二章 公园");
}

// Where each chapter of @p book begins: its title, then the text's first words there.
std::vector<std::string> ChapterStarts(const documents::DocumentText& book) {
    std::vector<std::string> starts;
    // In the last line of the text find gives npos; the count is then still larger than what
    // remains, and substr stops at the end. A start beyond the text's end would make substr throw.
    for (const documents::Chapter& chapter : book.chapters)
        starts.push_back(chapter.title + " | " +
                         book.text.substr(chapter.start, book.text.find('\n', chapter.start) - chapter.start));
    return starts;
}

TEST(EpubTextTest, ChaptersAreTheEntriesOfTheContentsWhereTheyLead) {
    // The prefix differs from the other pandoc test's, since both may run in one process and so
    // have the same id.
    const fs::path folder = fs::temp_directory_path() / ("pandoc-parts-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // A book in two parts whose chapters are sections inside the parts' documents.
    std::ofstream(folder / "book.md") << "---\ntitle: The Book\nlang: en\n---\n\n# Part One\n\nHow it began.\n\n"
                                         "## Chapter 1\n\nFirst words.\n\n## Chapter 2\n\nSecond words.\n\n"
                                         "# Part Two\n\n## Chapter 3\n\nThird words.\n";
    // The contents have to go two levels deep, because the chapters are second-level headings
    // inside the parts.
    const ProgramRun pandoc =
        RunProgram({"pandoc", (folder / "book.md").string(), "--toc-depth=2", "-o", (folder / "book.epub").string()});
    ASSERT_EQ(pandoc.status, 0) << pandoc.err;
    const std::string bytes = FileBytes(folder / "book.epub");
    fs::remove_all(folder);
    const documents::DocumentText book = EpubText(bytes, "C.UTF-8");
    // Part Two has no words of its own before Chapter 3, yet both are chapters, each starting at
    // its own heading.
    EXPECT_EQ(ChapterStarts(book),
              (std::vector<std::string>{"The Book | The Book", "Part One | Part One", "Chapter 1 | Chapter 1",
                                        "Chapter 2 | Chapter 2", "Part Two | Part Two", "Chapter 3 | Chapter 3"}));
}

// A book as DocBook's EPUB makes them: its spine names places inside its documents, many times each, and its
// contents lead to sections inside one document; its pages carry navigation bars.
std::vector<std::pair<std::string, std::string>> BookOfPlaces(const std::string& contents) {
    // The contents argument is a run of li elements, placed directly inside the navigation
    // document's list. Its links can lead to the ids one, two, three and end in all.xhtml.
    std::string manifest, spine;
    for (const char* place : {"one", "two", "three"}) {
        // Three manifest items differ only in the fragment after all.xhtml, so a reader that took
        // each spine entry for a document would read the same page three times.
        manifest +=
            std::string("<item id='") + place + "' href='all.xhtml#" + place + "' media-type='application/xhtml+xml'/>";
        spine += std::string("<itemref idref='") + place + "'/>";
    }
    // The navigation document is in the manifest but not in the spine, so its entries name
    // chapters without being read as text.
    const std::string package =
        "<?xml version='1.0'?><package xmlns='http://www.idpf.org/2007/opf' version='3.0'><metadata/><manifest>" +
        manifest +
        "<item id='nav' href='nav.xhtml' properties='nav' media-type='application/xhtml+xml'/></manifest><spine>" +
        spine + "</spine></package>";
    // The bar stands before the title page and between the sections; none of its words may appear
    // in the text.
    const std::string bar =
        "<div class='navheader'><a href='#one'>Prev</a> Up <a rel='next' href='#two'>Next</a></div>";
    // The places vary on purpose: ids on headings, on a section around its heading, and on an
    // empty paragraph after the last words. "Title page." comes before the first place the spine
    // names and must still be read.
    return {{"mimetype", "application/epub+zip"},
            {"META-INF/container.xml", kContainer},
            {"OEBPS/content.opf", package},
            {"OEBPS/nav.xhtml", Page("<nav epub:type='toc'><ol>" + contents + "</ol></nav>")},
            {"OEBPS/all.xhtml", Page(bar + "<p>Title page.</p><h2 id='one'>I. The Burial</h2><p>April.</p>" + bar +
                                     "<section id='two'><h2>II. A Game</h2><p>The chair.</p></section>" + bar +
                                     "<h2 id='three'>III. The Fire</h2><p>The river.</p><p id='end'/>")}};
}

TEST(EpubTextTest, ADocumentIsReadOnceHoweverOftenTheSpineNamesIt) {
    // The first three entries lead to words. The fourth points at the empty last paragraph, and
    // the fifth at a document the book does not have.
    const std::string flat =
        "<li><a href='all.xhtml#one'>I</a></li><li><a href='all.xhtml#two'>II</a></li>"
        "<li><a href='all.xhtml#three'>III</a></li><li><a href='all.xhtml#end'>Notes</a></li>"
        "<li><a href='elsewhere.xhtml'>Index</a></li>";
    const documents::DocumentText book = EpubText(ZipOf(BookOfPlaces(flat)), "C.UTF-8");
    EXPECT_EQ(book.text,
              "Title page.\n\nI. The Burial\n\nApril.\n\nII. A Game\n\nThe chair.\n\nIII. The Fire\n\n"
              "The river.");
    // Entries that lead after the last words or outside the text are no chapters; what precedes the first is one.
    EXPECT_EQ(ChapterStarts(book), (std::vector<std::string>{"Title page. | Title page.", "I | I. The Burial",
                                                             "II | II. A Game", "III | III. The Fire"}));
}

TEST(EpubTextTest, AFewPartsAtTheTopOfTheContentsAreReadWithTheirChapters) {
    // Three levels, one entry each: Part A, then Chapter, then Section.
    const std::string parts =
        "<li><a href='all.xhtml#one'>Part A</a><ol><li><a href='all.xhtml#two'>Chapter</a>"
        "<ol><li><a href='all.xhtml#three'>Section</a></li></ol></li></ol></li>";
    // With a single entry at the top, the second level is taken in too, but not the third: Section
    // leads to III. The Fire, which therefore begins no chapter.
    EXPECT_EQ(
        ChapterStarts(EpubText(ZipOf(BookOfPlaces(parts)), "C.UTF-8")),
        (std::vector<std::string>{"Title page. | Title page.", "Part A | I. The Burial", "Chapter | II. A Game"}));
    // Many entries at the top: they are the chapters, what is inside them is not.
    std::string many;
    // Of the seven parts only Part 0 leads to words; the others point at the end and drop out.
    // Each holds an entry leading to II. A Game, so a nested entry wrongly taken in would show up
    // in the result. One top entry and seven are tested, not the exact limit between them.
    for (int part = 0; part < 7; ++part)
        many += "<li><a href='all.xhtml#" + std::string(part == 0 ? "one" : "end") + "'>Part " + std::to_string(part) +
                "</a><ol><li><a href='all.xhtml#two'>Inside</a></li></ol></li>";
    EXPECT_EQ(ChapterStarts(EpubText(ZipOf(BookOfPlaces(many)), "C.UTF-8")),
              (std::vector<std::string>{"Title page. | Title page.", "Part 0 | I. The Burial"}));
}

TEST(EpubTextTest, TheSpineDecidesTheOrderAndWhatIsRead) {
    const documents::DocumentText book = EpubText(ZipOf(HandMadeBook()), "C.UTF-8");
    // The text follows the spine and not the files' order, and the words of notes.xhtml are
    // missing because its spine entry says linear='no'.
    EXPECT_EQ(book.text, "One\n\nIt begins.\n\nTwo\n\nThe end.");
    EXPECT_EQ(book.language, "en-GB");
    ASSERT_EQ(book.chapters.size(), 2u);
    EXPECT_EQ(book.chapters[0].title, "One");
    // The contents' label wins over the page's heading "Two", with its line break collapsed to a
    // space. The link's fragment, top, matches no id in the page, and the chapter is still found.
    EXPECT_EQ(book.chapters[1].title, "The Second Part");
    EXPECT_EQ(book.title, "B");
    // Two creators are listed; the first is the author.
    EXPECT_EQ(book.author, "First Author");
    EXPECT_EQ(book.cover.type, "image/jpeg");
    // These bytes are no real picture, so the cover has to be handed over undecoded, with its type
    // taken from the manifest. The space after \xE0 ends the escape, which would otherwise swallow
    // the letter a.
    EXPECT_EQ(book.cover.bytes, "\xFF\xD8\xFF\xE0 a picture");
}

TEST(EpubTextTest, AChapterWithoutAnyTitleIsCalledByItsFirstLine) {
    auto book = HandMadeBook();
    // Entry 6 is the document the spine reads first. The contents do not name it, and its new body
    // has no heading, so only its first line is left to name the chapter.
    book[6].second =
        Page("<p>Once upon a time, in a land far away, beyond the seven mountains, there lived a king.</p>");
    const documents::DocumentText text = EpubText(ZipOf(book), "C.UTF-8");
    ASSERT_EQ(text.chapters.size(), 2u);
    // The line is cut after 40 characters, here inside the word "beyond", and an ellipsis is
    // added.
    EXPECT_EQ(text.chapters[0].title, "Once upon a time, in a land far away, be…");
}

TEST(EpubTextTest, ABookThatCannotBeReadSaysWhy) {
    auto protectedBook = HandMadeBook();
    // The content is declared encrypted with AES, which makes the book unreadable.
    protectedBook.push_back(
        {"META-INF/encryption.xml",
         "<encryption xmlns='urn:oasis:names:tc:opendocument:xmlns:container' "
         "xmlns:enc='http://www.w3.org/2001/04/xmlenc#'><enc:EncryptedData><enc:EncryptionMethod "
         "Algorithm='http://www.w3.org/2001/04/xmlenc#aes128-cbc'/></enc:EncryptedData></encryption>"});
    auto fontsHidden = HandMadeBook();
    // The same file, but naming the algorithm for embedded fonts. That does not touch the text, so
    // the book must be read as usual.
    fontsHidden.push_back({"META-INF/encryption.xml",
                           "<encryption xmlns='urn:oasis:names:tc:opendocument:xmlns:container' "
                           "xmlns:enc='http://www.w3.org/2001/04/xmlenc#'><enc:EncryptedData><enc:EncryptionMethod "
                           "Algorithm='http://www.idpf.org/2008/embedding'/></enc:EncryptedData></encryption>"});
    auto withoutContainer = HandMadeBook();
    // Entry 1 is META-INF/container.xml.
    withoutContainer.erase(withoutContainer.begin() + 1);
    auto withoutAPart = HandMadeBook();
    // The notes go first, from the end, which leaves the position of one.xhtml unchanged. The
    // spine names the notes before one.xhtml, yet the expected message is about one.xhtml: a part
    // outside the reading order is not missed.
    withoutAPart.pop_back();
    withoutAPart.erase(withoutAPart.begin() + 5);
    auto adobe = HandMadeBook();
    // This entry alone marks the book as protected, without any encryption.xml.
    adobe.push_back({"META-INF/rights.xml", "<rights/>"});

    EXPECT_EQ(EpubText(ZipOf(fontsHidden), "C.UTF-8").text, "One\n\nIt begins.\n\nTwo\n\nThe end.");
    const struct {
        std::string bytes, why;
    } table[] = {
        {"plain text, not a book", "not a zip archive"},
        {ZipOf(protectedBook), "it is protected by DRM"},
        {ZipOf(adobe), "it is protected by DRM"},
        {ZipOf(withoutContainer), "it lacks META-INF/container.xml"},
        {ZipOf(withoutAPart), "it lacks OEBPS/text/one.xhtml"},
    };
    for (const auto& row : table) {
        try {
            EpubText(row.bytes, "C.UTF-8");
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // rows are still tried.
            ADD_FAILURE() << row.why << ": read";
        } catch (const documents::UnreadableDocument& why) {
            // The whole message is compared, so rewording it in the reader means changing this
            // table.
            EXPECT_EQ(std::string(why.what()), row.why);
        }
    }
    // The zip signature by itself is not enough to be taken for a book.
    EXPECT_FALSE(LooksLikeEpub("PK\x03\x04 and then something else entirely, long enough to be looked at"));
}

}  // namespace
