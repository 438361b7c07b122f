#include "platform/documents/pdf_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/documents/pdf_words_module.h"
#include "platform/documents/text_writer.h"
#include "platform/process/helper_folder.h"

namespace documents {

namespace {

// A page's top and bottom share where its running heads, feet and numbers stand.
constexpr double kMargin = 0.1;
// How much larger than the body's a line's type must be to make it a heading.
constexpr double kHeadingSize = 1.25;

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
    bool margin;  // in the page's top or bottom tenth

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
        } else if (spaceAfter) {
            line->text += ' ';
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

// A margin line's text without its numbers: how a running head is recognised from page to page.
std::string RunningKey(const std::string& text) {
    std::string key;
    for (const char c : text)
        if (!(c >= '0' && c <= '9')) key += c;
    return OneLine(key);
}

// The lines a reader reads: page numbers and the running heads and feet (on two pages or more) are left out.
std::vector<Line> ReadLines(std::vector<Line> lines) {
    std::map<std::string, std::vector<int>> pagesOf;
    for (const Line& line : lines)
        if (line.margin) pagesOf[RunningKey(line.text)].push_back(line.page);
    const auto running = [&pagesOf](const Line& line) {
        const std::vector<int>& pages = pagesOf[RunningKey(line.text)];
        return std::count_if(pages.begin(), pages.end(), [&line](int page) { return page != line.page; }) > 0;
    };
    std::erase_if(lines, [&](const Line& line) { return line.margin && (IsPageNumber(line.text) || running(line)); });
    return lines;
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

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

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
    const auto follows = [&](Line& last, const Line& line) {
        if (sameHeading(last, line)) return Follows::OnTheLine;
        if (heading(line) || heading(last)) return Follows::Apart;
        const bool gap = line.page == last.page && line.top > last.bottom + 0.7 * last.Height();
        const bool indented = line.page == last.page && line.top > last.top && line.left > last.left + 1.5 * line.size;
        if (gap || indented) return Follows::Apart;
        const std::string& end = last.text;
        if (end.size() >= 2 && end.back() == '-' && IsLetter(end[end.size() - 2]) && !line.text.empty() &&
            line.text.front() >= 'a' && line.text.front() <= 'z')
            return Follows::InTheWord;
        return Follows::OnTheLine;
    };
    std::vector<Follows> how(lines.size(), Follows::Apart);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        how[i] = follows(lines[i - 1], lines[i]);
        if (how[i] == Follows::InTheWord) lines[i - 1].text.pop_back();
    }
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
        double height = 0;
        const std::size_t count = module->page_words(pdf.get(), page, &words, &height);
        AddLines(words, count, page, height, lines);
    }
    lines = ReadLines(std::move(lines));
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
