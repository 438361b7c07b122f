#pragma once

#include <filesystem>
#include <vector>

/** A text placed on a PDF page: its baseline's start in points from the page's top left corner, its size. */
struct PlacedText {
    double x, y;
    int size;
    const char* text;  // UTF-8
};

/**
 * Writes @p file, a PDF document of A4 pages, each holding its texts where
 * they are placed, in a Chinese font, titled @p title; written by Qt's PDF
 * writer, which needs a QGuiApplication (made here when there is none).
 */
void WritePdf(const std::filesystem::path& file, const std::vector<std::vector<PlacedText>>& pages,
              const char* title = "");
