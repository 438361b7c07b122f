#include "platform/documents/pdf_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/documents/pdf_words_module.h"
#include "platform/documents/text_writer.h"
#include "platform/process/helper_folder.h"
#include "platform/text/characters.h"

namespace documents {

namespace {

// A page's top and bottom share where its running heads, feet and numbers stand.
constexpr double kMargin = 0.1;
// How much larger than the body's a line's type must be to make it a heading.
constexpr double kHeadingSize = 1.25;
// A gap between two words of a line wider than this share of their height is a space, even where poppler saw none
// (table cells, code set in columns); Chinese and Japanese, set without spaces, need most of a letter's width.
constexpr double kSpaceGap = 0.15, kUnspacedGap = 0.8;
// ... and one wider than this is between a table's columns: the line is a row of cells.
constexpr double kColumnGap = 1.2;
// A line narrower than this share of the text's full lines may be a table's cell ...
constexpr double kNarrowLine = 0.4;
// ... when a run of such lines, stood side by side, holds no more words a line than a table's cells do.
constexpr double kCellWords = 4;
// The pages a margin line must stand on, at the same place, to be a running head or foot.
constexpr int kRunningPages = 3;

const TessavoPdfFunctions* Module() {
    static const TessavoPdfFunctions* const module =
        process::ModuleValue<TessavoPdfFunctions>("pdf-words.so", "tessavo_pdf_words_functions");
    return module;
}

struct Line {
    std::string text;
    double left, top, right, bottom;
    double size;  // its type's, the largest of its words'
    int page;
    bool margin;       // in the page's top or bottom tenth
    bool row = false;  // a table's row: cells apart by a column's gap

    double Height() const { return bottom - top; }
};

// The lines of a page's words, in reading order: a word that is not beside the last one begins a new line.
void AddLines(const TessavoPdfWord* words, std::size_t count, int page, double height, std::vector<Line>& lines) {
    bool spaceAfter = false;
    Line* line = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const TessavoPdfWord& word = words[i];
        const double wordHeight = word.bottom - word.top;
        const bool beside = line && word.top < line->bottom - 0.3 * wordHeight &&
                            word.bottom > line->top + 0.3 * wordHeight && word.left > line->right - wordHeight;
        if (!beside) {
            lines.push_back({"", word.left, word.top, word.right, word.bottom, word.font_size, page, false});
            line = &lines.back();
        } else {
            const double gap = word.left - line->right;
            const bool unspaced = text::JoinsAcrossLineBreak(
                text::LastCharacter(line->text), text::CharacterAt(std::string_view(word.text, word.length), 0));
            if (spaceAfter || gap > (unspaced ? kUnspacedGap : kSpaceGap) * wordHeight) line->text += ' ';
            line->row = line->row || gap > kColumnGap * wordHeight;
        }
        line->text.append(word.text, word.length);
        line->left = std::min(line->left, word.left);
        line->top = std::min(line->top, word.top);
        line->right = std::max(line->right, word.right);
        line->bottom = std::max(line->bottom, word.bottom);
        line->size = std::max(line->size, word.font_size);
        spaceAfter = word.space_after != 0;
    }
    for (Line& each : lines)
        if (each.page == page) each.margin = each.top < kMargin * height || each.bottom > (1 - kMargin) * height;
}

// Whether @p text is a page's number: "12", "- 12 -", "xii", "第12页", "Page 12 of 30".
bool IsPageNumber(std::string text) {
    for (const std::string decoration : {"第", "页", "Page", "page", "of", "p.", "-", "–", "—", "/", " "})
        for (std::size_t at; (at = text.find(decoration)) != std::string::npos;) text.erase(at, decoration.size());
    if (text.empty()) return false;
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool roman = std::all_of(text.begin(), text.end(), [](char c) {
        return std::string_view("ivxlcdmIVXLCDM").find(c) != std::string::npos;
    });
    return digits || roman;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// @p word without a roman numeral set against it in another script ("手册vi", "xii目录"): a page's number.
std::string_view WithoutGluedNumeral(std::string_view word) {
    std::size_t head = 0, tail = word.size();
    while (head < word.size() && IsAsciiLetter(word[head])) ++head;
    while (tail > 0 && IsAsciiLetter(word[tail - 1])) --tail;
    const auto nonAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    if (tail > 0 && tail < word.size() && nonAscii(word[tail - 1]) && IsRomanNumeral(word.substr(tail)))
        word = word.substr(0, tail);
    if (head > 0 && head < word.size() && nonAscii(word[head]) && IsRomanNumeral(word.substr(0, head)))
        word = word.substr(head);
    return word;
}

// A margin line's text without its page numbers, arabic or roman: how a running head is known from page to page.
std::string RunningKey(const std::string& text) {
    std::string key;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string word;
        for (const char c : WithoutGluedNumeral(std::string_view(text).substr(at, end - at)))
            if (!(c >= '0' && c <= '9')) word += c;
        if (!IsRomanNumeral(word)) key += word + ' ';
        at = end + 1;
    }
    return OneLine(key);
}

// The lines a reader reads: page numbers are left out, and the running heads and feet, which stand at the same
// place on several pages with the same text but for their numbers. Another line in a margin stays.
std::vector<Line> ReadLines(std::vector<Line> lines) {
    if (lines.empty()) return lines;
    struct Place {
        int page;
        double top, height;
    };
    std::map<std::string, std::vector<Place>> placesOf;
    for (const Line& line : lines)
        if (line.margin) placesOf[RunningKey(line.text)].push_back({line.page, line.top, line.Height()});
    const int pages = lines.back().page + 1;
    const auto running = [&](const Line& line) {
        std::set<int> pagesThere;
        for (const Place& place : placesOf[RunningKey(line.text)])
            if (std::abs(place.top - line.top) <= 0.5 * std::max(place.height, line.Height()))
                pagesThere.insert(place.page);
        return static_cast<int>(pagesThere.size()) >= std::min(kRunningPages, pages);
    };
    std::erase_if(lines, [&](const Line& line) { return line.margin && (IsPageNumber(line.text) || running(line)); });
    return lines;
}

// Whether @p a and @p b share a band across the page: they stand side by side.
bool SideBySide(const Line& a, const Line& b) {
    const double overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return a.page == b.page && overlap > 0.5 * std::min(a.Height(), b.Height()) &&
           (a.right <= b.left || b.right <= a.left);
}

std::size_t Words(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1;
}

// A table that poppler reads column by column (a run of narrow lines, some side by side) read row by row: the
// lines of each band across the page become one row.
std::vector<Line> TablesByRows(std::vector<Line> lines) {
    // The width of the text's full lines: wider than nine in ten of its lines (in two columns, a column's).
    std::vector<double> widths;
    for (const Line& line : lines) widths.push_back(line.right - line.left);
    std::sort(widths.begin(), widths.end());
    const double full = widths.empty() ? 0 : widths[widths.size() * 9 / 10];
    const auto narrow = [full](const Line& line) { return line.right - line.left < kNarrowLine * full; };
    std::vector<Line> read;
    for (std::size_t begin = 0; begin < lines.size();) {
        std::size_t end = begin + 1;
        if (narrow(lines[begin]))
            while (end < lines.size() && narrow(lines[end]) && lines[end].page == lines[begin].page) ++end;
        std::vector<Line> run(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                              lines.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
        std::size_t words = 0;
        bool sideBySide = false;
        for (std::size_t i = 0; i < run.size(); ++i) {
            words += Words(run[i].text);
            for (std::size_t j = i + 1; j < run.size() && !sideBySide; ++j) sideBySide = SideBySide(run[i], run[j]);
        }
        if (run.size() < 4 || !sideBySide || words > kCellWords * run.size()) {
            read.insert(read.end(), run.begin(), run.end());
            continue;
        }
        std::stable_sort(run.begin(), run.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
        for (std::size_t first = 0; first < run.size();) {
            std::size_t last = first + 1;
            while (last < run.size() && run[last].top < run[first].bottom - 0.3 * run[first].Height()) ++last;
            std::stable_sort(run.begin() + static_cast<std::ptrdiff_t>(first),
                             run.begin() + static_cast<std::ptrdiff_t>(last),
                             [](const Line& a, const Line& b) { return a.left < b.left; });
            Line row = run[first];
            for (std::size_t cell = first + 1; cell < last; ++cell) {
                row.text += ' ' + run[cell].text;
                row.left = std::min(row.left, run[cell].left);
                row.top = std::min(row.top, run[cell].top);
                row.right = std::max(row.right, run[cell].right);
                row.bottom = std::max(row.bottom, run[cell].bottom);
                row.size = std::max(row.size, run[cell].size);
            }
            row.row = row.row || last - first > 1;
            read.push_back(std::move(row));
            first = last;
        }
    }
    return read;
}

// The size of the body's type: the one most of the text is in.
double BodySize(const std::vector<Line>& lines) {
    std::map<long, std::size_t> textBySize;  // half points -> bytes
    for (const Line& line : lines) textBySize[std::lround(line.size * 2)] += line.text.size();
    const auto most = std::max_element(textBySize.begin(), textBySize.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == textBySize.end() ? 0 : most->first / 2.0;
}

// The size of the chapters' headings, in half points: the largest heading size that recurs, else the largest.
long ChapterSize(const std::vector<Line>& lines, double body) {
    std::map<long, int> headings;  // half points -> how many headings
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size < kHeadingSize * body) continue;
        const long size = std::lround(lines[i].size * 2);
        // A heading over several lines counts once.
        if (i == 0 || std::lround(lines[i - 1].size * 2) != size) ++headings[size];
    }
    for (auto it = headings.rbegin(); it != headings.rend(); ++it)
        if (it->second >= 2) return it->first;
    return headings.empty() ? 0 : headings.rbegin()->first;
}

// Whether @p line ends in a word hyphenated at its end (a hyphen, Unicode's, or a soft one, after a letter) that
// @p next goes on with in lower case.
bool HyphenatedInto(const std::string& line, const std::string& next) {
    std::string_view end = line;
    for (const std::string_view hyphen : {"-", "\u2010", "\u00AD"}) {
        if (!end.ends_with(hyphen)) continue;
        end.remove_suffix(hyphen.size());
        const char32_t before = text::LastCharacter(end);
        return before != '-' && text::IsLetterOrDigit(before) && !text::IsUnspaced(before) && !next.empty() &&
               next.front() >= 'a' && next.front() <= 'z';
    }
    return false;
}

// How many bytes @p line's hyphen at its end takes (see HyphenatedInto).
std::size_t HyphenBytes(const std::string& line) { return line.ends_with("-") ? 1 : line.ends_with("\u00AD") ? 2 : 3; }

// Where the lines on each line's right stop: the farthest right that a line of its page across from it reaches.
std::vector<double> RightEdges(const std::vector<Line>& lines) {
    std::vector<double> edges(lines.size());
    for (std::size_t first = 0; first < lines.size();) {
        std::size_t last = first;
        while (last < lines.size() && lines[last].page == lines[first].page) ++last;
        for (std::size_t i = first; i < last; ++i) {
            edges[i] = lines[i].right;
            for (std::size_t j = first; j < last; ++j)
                if (lines[j].left < lines[i].right && lines[j].right > lines[i].left)
                    edges[i] = std::max(edges[i], lines[j].right);
        }
        first = last;
    }
    return edges;
}

// How a line follows the one before it.
enum class Follows {
    OnTheLine,  // the same heading's next line, or the same paragraph's: a line break, no more
    InTheWord,  // the rest of a word hyphenated at the line before's end
    Apart,      // a new paragraph, or a heading, or what follows one
};

// Writes the lines as paragraphs, the headings apart, the chapters' headings noted.
void WriteLines(std::vector<Line>& lines, TextWriter& out) {
    const double body = BodySize(lines);
    const long chapterSize = ChapterSize(lines, body);
    const auto heading = [body](const Line& line) { return body > 0 && line.size >= kHeadingSize * body; };
    const auto sameHeading = [&heading](const Line& a, const Line& b) {
        return heading(a) && heading(b) && std::lround(a.size * 2) == std::lround(b.size * 2);
    };
    const std::vector<double> edges = RightEdges(lines);
    const auto follows = [&](std::size_t i) {
        const Line &last = lines[i - 1], &line = lines[i];
        if (sameHeading(last, line)) return Follows::OnTheLine;
        if (heading(line) || heading(last)) return Follows::Apart;
        // A word hyphenated at a line's end goes on in the next line, wherever that stands.
        if (HyphenatedInto(last.text, line.text)) return Follows::InTheWord;
        if (last.row || line.row) return Follows::Apart;
        const bool gap = line.page == last.page && line.top > last.bottom + 0.7 * last.Height();
        // After a line that stops short, a line set in or out begins a paragraph (one with its first line indented,
        // a bibliography's or a list's next entry); after a full line it goes on (the entry's hanging indent).
        const bool movedIn = line.left > last.left + 1.5 * line.size,
                   movedOut = line.left < last.left - 1.5 * line.size;
        // (Within a page, only below it: the top of the next column is no line set in or out.)
        const bool below = line.page != last.page || line.top > last.top;
        const bool stoppedShort = last.right < edges[i - 1] - 2 * last.size;
        return gap || (below && stoppedShort && (movedIn || movedOut)) ? Follows::Apart : Follows::OnTheLine;
    };
    std::vector<Follows> how(lines.size(), Follows::Apart);
    for (std::size_t i = 1; i < lines.size(); ++i) how[i] = follows(i);
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (how[i] == Follows::InTheWord)
            lines[i - 1].text.resize(lines[i - 1].text.size() - HyphenBytes(lines[i - 1].text));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (how[i] == Follows::Apart) out.Break(2);
        if (how[i] == Follows::OnTheLine && i > 0) out.Text("\n");
        const bool beginsHeading = heading(line) && how[i] != Follows::OnTheLine;
        if (beginsHeading && std::lround(line.size * 2) == chapterSize) out.BeginHeading(1);
        out.Text(line.text);
        if (heading(line) && (i + 1 == lines.size() || how[i + 1] != Follows::OnTheLine)) out.EndHeading();
    }
}

}  // namespace

bool LooksLikePdf(std::string_view bytes) { return bytes.starts_with("%PDF-"); }

DocumentText PdfText(std::string_view bytes) {
    const TessavoPdfFunctions* module = Module();
    if (!module) throw UnreadableDocument("PDF documents cannot be read here: pdf-words.so is missing");
    int why = 0;
    const std::unique_ptr<TessavoPdf, void (*)(TessavoPdf*)> pdf(module->open(bytes.data(), bytes.size(), &why),
                                                                 module->close);
    if (!pdf) throw UnreadableDocument(why == TESSAVO_PDF_ENCRYPTED ? "it is encrypted" : "it is no PDF document");
    std::vector<Line> lines;
    for (int page = 0; page < module->pages(pdf.get()); ++page) {
        const TessavoPdfWord* words = nullptr;
        std::size_t count = 0;
        double height = 0;
        if (module->page_words(pdf.get(), page, &words, &count, &height) == TESSAVO_PDF_OVERDRAWN)
            throw UnreadableDocument("it draws far more than a document of its size holds");
        AddLines(words, count, page, height, lines);
    }
    lines = TablesByRows(ReadLines(std::move(lines)));
    TextWriter out;
    WriteLines(lines, out);
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    text.title = OneLine(module->info(pdf.get(), "Title"));
    text.author = OneLine(module->info(pdf.get(), "Author"));
    return text;
}

}  // namespace documents
