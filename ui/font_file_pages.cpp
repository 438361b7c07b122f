#include "ui/font_file_pages.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <array>
#include <cctype>

#include "platform/process/log.h"
#include "platform/process/mapped_file_pages.h"

FontFilePages::FontFilePages(QObject* parent, std::chrono::milliseconds quiet) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet);
    connect(&quiet_, &QTimer::timeout, this, &FontFilePages::Release);
    QCoreApplication::instance()->installEventFilter(this);
    quiet_.start();
}

bool FontFilePages::IsFontFile(std::string_view path) {
    static constexpr std::array<std::string_view, 4> kExtensions = {".ttf", ".otf", ".ttc", ".otc"};
    return std::any_of(kExtensions.begin(), kExtensions.end(), [path](std::string_view extension) {
        return path.size() > extension.size() &&
               std::equal(extension.begin(), extension.end(), path.end() - extension.size(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    });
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
    return false;
}

void FontFilePages::Release() {
    const std::size_t released = process::ReleaseMappedFilePages(&FontFilePages::IsFontFile);
    logging::Note("released %zu kB of font files' pages", released / 1024);
}
