/*
 * Releases mapped font pages after a pause in input. An application-wide event filter restarts a
 * single-shot timer on each kind of input it recognises, and the timer's expiry calls Release.
 * After that nothing more is released until new input starts the timer again.
 */
#include "ui/font_file_pages.h"

#include <QCoreApplication>
#include <QEvent>
#include <filesystem>
#include <string>

#include "platform/process/log.h"
#include "platform/process/mapped_file_pages.h"
#include "platform/text/lower_case.h"

FontFilePages::FontFilePages(QObject* parent, std::chrono::milliseconds quiet) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet);
    connect(&quiet_, &QTimer::timeout, this, &FontFilePages::Release);
    QCoreApplication::instance()->installEventFilter(this);
    quiet_.start();
}

bool FontFilePages::IsFontFile(std::string_view path) {
    // Lower-cased first, so "A.TTF" matches too.
    const std::string extension = text::LowerCase(std::filesystem::path(path).extension().native());
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

bool FontFilePages::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Drop: quiet_.start(); break;
    default: break;
    }
    // False lets the event go on to its receiver; this filter only watches.
    return false;
}

void FontFilePages::Release() {
    const std::size_t released = process::ReleaseMappedFilePages(&FontFilePages::IsFontFile);
    logging::Note("released %zu kB of font files' pages", released / 1024);
}
