#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string_view>

/**
 * Gives back the pages of the font files once the user has left the program
 * alone for a while.
 *
 * Qt draws text with glyphs FreeType reads from memory-mapped font files: a
 * few hundred bytes each, scattered over files of megabytes (a CJK font
 * holds tens of thousands of glyphs). The kernel maps the 64 kB around every
 * read, so the window's first texts leave about 3 MB of a CJK font mapped
 * in the process, though Qt keeps every glyph it has drawn and seldom reads
 * them again. Glyphs not drawn before come with the user's input (typing, a
 * file opened, a list scrolled), not with the blinking cursor or a moving
 * slider. So @p quiet after the window comes up, and after each key, click,
 * wheel turn, drop or input method's text, those pages are released
 * (process::ReleaseMappedFilePages); a glyph not drawn before then maps back
 * only what it reads.
 */
class FontFilePages final : public QObject {
public:
    static constexpr std::chrono::milliseconds kQuiet{3000};

    /** Starts the first quiet period and watches the application's input; @p parent owns it. */
    explicit FontFilePages(QObject* parent, std::chrono::milliseconds quiet = kQuiet);

    /** Whether @p path is a font file FreeType maps (TrueType, OpenType and their collections). */
    static bool IsFontFile(std::string_view path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();

    QTimer quiet_;
};
