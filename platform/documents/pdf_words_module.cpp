#include "platform/documents/pdf_words_module.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>
#include <string>
#include <vector>

struct TessavoPdf {
    std::unique_ptr<poppler::document> document;
    std::vector<std::string> texts;  // the words of the page asked for last
    std::vector<TessavoPdfWord> words;
    std::string info;
};

namespace {

std::string Utf8(const poppler::ustring& text) {
    const poppler::byte_array bytes = text.to_utf8();
    return {bytes.begin(), bytes.end()};
}

// poppler's complaints about broken documents are no business of the user's.
void Quiet(const std::string&, void*) {}

TessavoPdf* Open(const char* bytes, std::size_t size, int* why) {
    poppler::set_debug_error_function(Quiet, nullptr);
    auto pdf = std::make_unique<TessavoPdf>();
    pdf->document.reset(poppler::document::load_from_raw_data(bytes, static_cast<int>(size)));
    if (!pdf->document) {
        *why = TESSAVO_PDF_NOT_A_PDF;
        return nullptr;
    }
    if (pdf->document->is_locked()) {
        *why = TESSAVO_PDF_ENCRYPTED;
        return nullptr;
    }
    return pdf.release();
}

int Pages(TessavoPdf* pdf) { return pdf->document->pages(); }

std::size_t PageWords(TessavoPdf* pdf, int number, const TessavoPdfWord** words, double* height) {
    pdf->texts.clear();
    pdf->words.clear();
    *height = 0;
    const std::unique_ptr<poppler::page> page(pdf->document->create_page(number));
    if (page) {
        *height = page->page_rect().height();
        for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
            pdf->texts.push_back(Utf8(box.text()));
            const poppler::rectf where = box.bbox();
            pdf->words.push_back({nullptr, 0, where.left(), where.top(), where.right(), where.bottom(),
                                  box.get_font_size(), box.has_space_after() ? 1 : 0});
        }
    }
    // The texts no longer move once all are in.
    for (std::size_t i = 0; i < pdf->words.size(); ++i) {
        pdf->words[i].text = pdf->texts[i].data();
        pdf->words[i].length = pdf->texts[i].size();
    }
    *words = pdf->words.data();
    return pdf->words.size();
}

const char* Info(TessavoPdf* pdf, const char* key) {
    pdf->info = Utf8(pdf->document->info_key(key));
    return pdf->info.c_str();
}

void Close(TessavoPdf* pdf) { delete pdf; }

}  // namespace

extern "C" const TessavoPdfFunctions* tessavo_pdf_words_functions(void) {
    static const TessavoPdfFunctions functions{Open, Pages, PageWords, Info, Close};
    return &functions;
}
