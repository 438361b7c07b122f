// The font files' pages given back once the user has left the program alone
// for a while, and text still drawn afterwards, from glyphs read back from
// the files.
#include "ui/font_file_pages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <string>

#include "tests/support/resident_memory.h"

namespace {

/** How many kB of font files the process holds mapped. */
std::size_t FontFilesResidentKb() { return ResidentKbOfFiles(&FontFilePages::IsFontFile); }

/** Draws @p text in a label of its own at @p pointSize; how many of its pixels are ink. */
int InkDrawn(const QString& text, int pointSize) {
    QLabel label(text);
    QFont font = label.font();
    font.setPointSize(pointSize);
    label.setFont(font);
    const QImage image = label.grab().toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST(FontFilePagesTest, TellsFontFilesByTheirNames) {
    struct Case {
        const char* path;
        bool font;
    };
    for (const Case& c :
         {Case{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", true},
          Case{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.OTC", true}, Case{"/home/user/.fonts/Kai.TTF", true},
          Case{"/usr/share/fonts/opentype/Some.otf", true},
          Case{"/usr/lib/x86_64-linux-gnu/libfreetype.so.6.18.3", false},
          Case{"/var/cache/fontconfig/0bd3dc0958fa-le64.cache-8", false}, Case{"/home/user/notes.ttf.txt", false}})
        EXPECT_EQ(FontFilePages::IsFontFile(c.path), c.font) << c.path;
}

TEST(FontFilePagesTest, ReleasesFontPagesWhenLeftAloneAgainAfterInputAndTextStillDraws) {
    ASSERT_GT(InkDrawn(QStringLiteral("朗读第3章 Hello"), 31), 0);
    ASSERT_GT(FontFilesResidentKb(), 0u) << "drawing text mapped no font file";

    FontFilePages pages(nullptr, std::chrono::milliseconds(50));
    ASSERT_TRUE(QTest::qWaitFor([] { return FontFilesResidentKb() == 0; }, 5000))
        << FontFilesResidentKb() << " kB of font files still held";

    // Glyphs not drawn before are read from the files again, and given back once input has been quiet again.
    EXPECT_GT(InkDrawn(QStringLiteral("输出声音 world"), 29), 0);
    ASSERT_GT(FontFilesResidentKb(), 0u);
    QTest::qWait(200);
    EXPECT_GT(FontFilesResidentKb(), 0u) << "given back with no input since the last time";
    QLabel focus;
    QTest::keyClick(&focus, Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([] { return FontFilesResidentKb() == 0; }, 5000))
        << FontFilesResidentKb() << " kB of font files still held after a key";
}

}  // namespace
