#include "platform/documents/pdf_words_module.h"

#include <poppler/Error.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/Stream.h>
#include <poppler/TextOutputDev.h>
#include <poppler/UTF.h>
#include <poppler/UnicodeMap.h>
#include <poppler/goo/gmem.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What a document may draw before it is taken for a bomb rather than a book: a page of more characters than
// the densest real page holds, and in all, characters and drawing operations in proportion to the document's
// size (a real document's streams unpack to some times their size, not to hundreds of megabytes).
constexpr long kMostCharactersOnAPage = 100000;
constexpr long kCharactersBeyondSize = 1000000;
constexpr long kCharactersPerByte = 4;
constexpr long kOperationsBeyondSize = 10000000;
constexpr long kOperationsPerByte = 10;
// Gfx asks whether to stop every eleven operations or so.
constexpr long kOperationsPerCheck = 11;

// What a document has drawn so far, against what it may.
struct Budget {
    long characters = 0, operations = 0;
    long mostCharacters = 0, mostOperations = 0;
    long pageCharacters = 0;
    bool Spent() const {
        return characters > mostCharacters || operations > mostOperations || pageCharacters > kMostCharactersOnAPage;
    }
};

// poppler's text device, counting the characters drawn: past the budget it takes no more of them, so that the
// page's text stops growing at once, and Gfx stops at its next question.
class CountingTextDevice final : public TextOutputDev {
public:
    explicit CountingTextDevice(Budget& budget) : TextOutputDev(nullptr, false, 0, false, false), budget_(budget) {}

    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int bytes, const Unicode* unicode, int length) override {
        ++budget_.characters;
        ++budget_.pageCharacters;
        if (budget_.Spent()) return;
        TextOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, bytes, unicode, length);
    }

private:
    Budget& budget_;
};

bool Stop(void* data) {
    Budget& budget = *static_cast<Budget*>(data);
    budget.operations += kOperationsPerCheck;
    return budget.Spent();
}

// poppler's complaints about broken documents are no business of the user's.
void Quiet(ErrorCategory, Goffset, const char*) {}

// @p characters in UTF-8.
std::string Utf8(const Unicode* characters, int length) {
    const UnicodeMap* utf8 = globalParams->getUtf8Map();
    std::string text;
    char bytes[8];
    for (int i = 0; i < length; ++i)
        text.append(bytes, static_cast<std::size_t>(utf8->mapUnicode(characters[i], bytes, sizeof bytes)));
    return text;
}

}  // namespace

struct TessavoPdf {
    std::unique_ptr<PDFDoc> document;
    Budget budget;
    std::vector<std::string> texts;  // the words of the page asked for last
    std::vector<TessavoPdfWord> words;
    std::string info;
};

namespace {

TessavoPdf* Open(const char* bytes, std::size_t size, int* why) {
    if (!globalParams) globalParams = std::make_unique<GlobalParams>();
    setErrorCallback(Quiet);
    auto pdf = std::make_unique<TessavoPdf>();
    // The document takes the stream over; the bytes stay the caller's.
    pdf->document = std::make_unique<PDFDoc>(new MemStream(bytes, 0, static_cast<Goffset>(size), Object(objNull)));
    if (!pdf->document->isOk()) {
        *why = pdf->document->getErrorCode() == errEncrypted ? TESSAVO_PDF_ENCRYPTED : TESSAVO_PDF_NOT_A_PDF;
        return nullptr;
    }
    const long sizeInBytes = static_cast<long>(size);
    pdf->budget.mostCharacters = kCharactersBeyondSize + kCharactersPerByte * sizeInBytes;
    pdf->budget.mostOperations = kOperationsBeyondSize + kOperationsPerByte * sizeInBytes;
    return pdf.release();
}

int Pages(TessavoPdf* pdf) { return pdf->document->getNumPages(); }

int PageWords(TessavoPdf* pdf, int number, const TessavoPdfWord** words, std::size_t* count, double* height) {
    pdf->texts.clear();
    pdf->words.clear();
    *words = nullptr;
    *count = 0;
    *height = 0;
    Page* page = pdf->document->getPage(number + 1);
    if (!page) return 0;
    *height = page->getCropHeight();
    pdf->budget.pageCharacters = 0;
    CountingTextDevice device(pdf->budget);
    // As poppler's own text output: 72 dpi, unrotated, not cropped, not for printing.
    pdf->document->displayPage(&device, number + 1, 72, 72, 0, false, false, false, Stop, &pdf->budget);
    if (pdf->budget.Spent()) return TESSAVO_PDF_OVERDRAWN;
    const std::unique_ptr<TextWordList> list = device.makeWordList();
    for (int i = 0; list && i < list->getLength(); ++i) {
        const TextWord* word = list->get(i);
        pdf->texts.push_back(word->getLength() > 0 ? Utf8(word->getChar(0), word->getLength()) : std::string());
        double left, top, right, bottom;
        word->getBBox(&left, &top, &right, &bottom);
        pdf->words.push_back(
            {nullptr, 0, left, top, right, bottom, word->getFontSize(), word->hasSpaceAfter() ? 1 : 0});
    }
    // The texts no longer move once all are in.
    for (std::size_t i = 0; i < pdf->words.size(); ++i) {
        pdf->words[i].text = pdf->texts[i].data();
        pdf->words[i].length = pdf->texts[i].size();
    }
    *words = pdf->words.data();
    *count = pdf->words.size();
    return 0;
}

const char* Info(TessavoPdf* pdf, const char* key) {
    pdf->info.clear();
    if (const std::unique_ptr<GooString> value = pdf->document->getDocInfoStringEntry(key)) {
        Unicode* characters = nullptr;
        const int length = TextStringToUCS4(value->toStr(), &characters);
        pdf->info = Utf8(characters, length);
        gfree(characters);
    }
    return pdf->info.c_str();
}

void Close(TessavoPdf* pdf) { delete pdf; }

}  // namespace

extern "C" const TessavoPdfFunctions* tessavo_pdf_words_functions(void) {
    static const TessavoPdfFunctions functions{Open, Pages, PageWords, Info, Close};
    return &functions;
}
