// FictionBook books and subtitle files as a reader sees them.
#include <gtest/gtest.h>

#include <string>

#include "platform/documents/fb2_text.h"
#include "platform/documents/subtitle_text.h"

using documents::DocumentText;

namespace {

// A FictionBook as e-book sites hand them out: its encoding declared (GB18030 here), a title in the body, two
// sections with titles, a poem, a note's marker and the notes' body, a cover among the binaries.
std::string Book() {
    // "春天" in GB18030.
    const std::string spring = "\xB4\xBA\xCC\xEC";
    // Only the title's bytes depend on the declared encoding; the rest is ASCII, which GB18030
    // encodes the same way. The cover's base64 is broken by a line end, which the decoder has to
    // skip.
    return "<?xml version='1.0' encoding='GB18030'?>"
           "<FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0' xmlns:l='http://www.w3.org/1999/xlink'>"
           "<description><title-info><author><first-name>Xiaoming</first-name><last-name>Wang</last-name></author>"
           "<book-title>" +
           spring +
           "</book-title><lang>zh</lang><coverpage><image l:href='#cover.png'/></coverpage></title-info>"
           "</description><body><title><p>" +
           spring +
           "</p></title>"
           "<section><title><p>Chapter</p><p>One</p></title><p>It begins<a l:href='#n1' type='note'>[1]</a>.</p>"
           "<empty-line/><poem><stanza><v>A line,</v><v>another.</v></stanza></poem><image l:href='#cover.png'/>"
           "</section>"
           "<section><p>Untitled, it goes on.</p></section></body>"
           "<body name='notes'><section id='n1'><p>The note.</p></section></body>"
           "<binary id='cover.png' content-type='image/png'>iVBORw0K\nGgo=</binary></FictionBook>";
}

TEST(Fb2TextTest, TheMainBodyIsReadInSectionsWithTheBooksDescription) {
    const std::string book = Book();
    EXPECT_TRUE(documents::LooksLikeFb2(book));
    const DocumentText text = documents::Fb2Text(book);
    // The note's marker and the notes' body are left out, and each line of the poem becomes a
    // paragraph of its own.
    EXPECT_EQ(text.text, "春天\n\nChapter\n\nOne\n\nIt begins.\n\nA line,\n\nanother.\n\nUntitled, it goes on.");
    ASSERT_EQ(text.chapters.size(), 2u);
    // The first chapter starts at its section's title and not at 0: the body's own title, 春天,
    // stands before it and belongs to no chapter. 7 is the length of "Chapter".
    EXPECT_EQ(text.text.substr(text.chapters[0].start, 7), "Chapter");
    // The section's title has two paragraphs, which stay apart in the text but are joined by a
    // space in the chapter's name.
    EXPECT_EQ(text.chapters[0].title, "Chapter One");
    EXPECT_EQ(text.chapters[1].title, "Untitled, it goes on.") << "its first line";
    EXPECT_EQ(text.title, "春天");
    EXPECT_EQ(text.author, "Xiaoming Wang");
    EXPECT_EQ(text.language, "zh");
    EXPECT_EQ(text.cover.type, "image/png");
    EXPECT_EQ(text.cover.bytes, "\x89PNG\r\n\x1a\n");
    // Three ways to fail: markup of another kind, no markup at all, and a FictionBook whose only
    // body holds notes, so that nothing is left to read.
    for (const std::string& bad : {std::string("<html><body>no book</body></html>"), std::string("no XML at all"),
                                   std::string("<FictionBook><body name='notes'/></FictionBook>")}) {
        EXPECT_THROW(documents::Fb2Text(bad), documents::UnreadableDocument) << bad;
    }
}

// Numbers, identifiers, timings, styles, notes and tags are dropped and entities are decoded. In
// the SubRip row, {\an8} disappears and "&amp;" becomes "&".
TEST(SubtitleTextTest, OnlyTheCuesWordsAreRead) {
    const struct {
        const char* what;
        const char* subtitles;
        const char* text;
    } table[] = {
        {"SubRip, with Windows line ends and a byte-order mark",
         "\xEF\xBB\xBF"
         "1\r\n00:00:01,000 --> 00:00:02,500\r\n<i>我们走吧</i>\r\n\r\n"
         "2\r\n00:00:03,000 --> 00:00:04,000\r\n{\\an8}Tom &amp; Jerry\r\nsecond line\r\n",
         "我们走吧\nTom & Jerry\nsecond line"},
        {"WebVTT, with its header, a note, a style, identifiers and voices",
         "WEBVTT - a film\n\nNOTE written by hand\n\nSTYLE\n::cue { color: yellow }\n\n"
         "intro\n00:01.000 --> 00:02.000 align:start\n<v Roger>Hello <c.loud>there</c>.\n\n"
         "00:02.500 --> 00:03.000\nBye &lt;3",
         "Hello there.\nBye <3"},
    };
    for (const auto& row : table) {
        EXPECT_TRUE(documents::LooksLikeSubtitles(row.subtitles)) << row.what;
        // Cues are separated by a single line break, just as the lines within one cue are, and
        // Windows line ends come out as plain ones.
        EXPECT_EQ(documents::SubtitleText(row.subtitles).text, row.text) << row.what;
    }
    // A number at the start is not enough: this text has no timing line.
    EXPECT_FALSE(documents::LooksLikeSubtitles("2024 was a good year.\nThe end."));
}

}  // namespace
