/*
 * Paints each page's texts in list order through one QPainter on a QPdfWriter.
 */
#include "tests/support/pdf_writer.h"

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

void WritePdf(const std::filesystem::path& file, const std::vector<std::vector<PlacedText>>& pages, const char* title) {
    if (!QGuiApplication::instance()) {
        // Static, because QGuiApplication keeps referring to argc and argv after this call.
        static int argc = 1;
        static char name[] = "pdf_writer";
        static char* argv[] = {name, nullptr};
        static QGuiApplication application(argc, argv);
    }
    QPdfWriter writer(QString::fromStdString(file.string()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dots per inch a pixel is a point, so positions and font sizes need no conversion.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QString::fromUtf8(title));
    QPainter painter(&writer);
    for (std::size_t page = 0; page < pages.size(); ++page) {
        // The writer starts with its first page open.
        if (page > 0) writer.newPage();
        for (const PlacedText& placed : pages[page]) {
            QFont font(QStringLiteral("WenQuanYi Micro Hei"));
            font.setPixelSize(placed.size);
            painter.setFont(font);
            painter.drawText(QPointF(placed.x, placed.y), QString::fromUtf8(placed.text));
        }
    }
}
