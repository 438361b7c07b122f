// tessavo-say's reading of a long PDF book: the time, processor time and peak
// PSS of `tessavo-say --text-only` on a book of PAGES pages that groff makes
// (-ms: running heads, page numbers, hyphenated paragraphs, a table every 50
// pages), and the words it reads against the words the book was made of.
// Run: build/bench/pdf_book_bench [pages=2000] [tessavo-say]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/process_memory.h"

namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {"the",     "reader",  "follows",      "a",       "story", "through",   "many",
                              "pages",   "of",      "careful",      "writing", "where", "nothing",   "essential",
                              "is",      "lost",    "between",      "chapter", "and",   "paragraph", "notwithstanding",
                              "several", "unusual", "circumstances"};

// About @p pages pages of troff for groff's -ms macros and tbl, and how many words of running text it holds.
std::string Book(int pages, long& words) {
    std::string book = ".ds LH A Long Book\n.ds CH Page %\n.nr PS 10\n";
    words = 0;
    unsigned seed = 7;
    for (int page = 1; page <= pages; ++page) {
        if (page % 20 == 1) {
            book += ".NH\nChapter " + std::to_string(page / 20 + 1) + "\n";
            words += 2;
        }
        if (page % 50 == 25) book += ".TS\ntab(;);\nl n n.\nAlabama;13.2;236\nAlaska;7.1;58\nArizona;9.8;112\n.TE\n";
        for (int paragraph = 0; paragraph < 7; ++paragraph) {
            book += ".PP\n";
            for (int word = 0; word < 60; ++word) {
                seed = seed * 1103515245 + 12345;
                book += kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
                book += word % 12 == 11 ? ".\n" : " ";
            }
            book += "\n";
            words += 60;
        }
    }
    return book;
}

long WordsIn(const fs::path& file) {
    std::ifstream in(file);
    long words = 0;
    for (std::string word; in >> word;) ++words;
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::atoi(argv[1]) : 2000;
    const fs::path say =
        argc > 2 ? fs::path(argv[2]) : fs::canonical("/proc/self/exe").parent_path() / "../cli/tessavo-say";
    const fs::path folder = fs::temp_directory_path() / ("pdf-book-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    long words = 0;
    std::ofstream(folder / "book.ms") << Book(pages, words);
    const std::string make =
        "groff -ms -t -Tpdf " + (folder / "book.ms").string() + " > " + (folder / "book.pdf").string();
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "pdf_book_bench: groff could not make the book\n");
        return 1;
    }
    const MeasuredRun run = RunMeasured(
        {"sh", "-c", "exec \"$0\" --text-only \"$1\" > \"$2\"", say, folder / "book.pdf", folder / "book.txt"});
    std::printf("%d pages (%.1f MB): %.1f s, %.1f s of processor time, peak PSS %.1f MB; %ld of %ld words read%s\n",
                pages, static_cast<double>(fs::file_size(folder / "book.pdf")) / (1 << 20), run.seconds, run.cpuSeconds,
                run.megabytes, WordsIn(folder / "book.txt"), words, run.succeeded ? "" : " (it failed)");
    fs::remove_all(folder);
    return run.succeeded ? 0 : 1;
}
