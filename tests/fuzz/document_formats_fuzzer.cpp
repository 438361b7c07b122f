// Fuzzes the readers of office documents (Word's, LibreOffice's), FictionBook books, subtitle files and PDF
// documents: any bytes, taken as each of them, must be read or refused with a reason (UnreadableDocument),
// never crash.
#include <cstdint>
#include <string_view>

#include "platform/documents/fb2_text.h"
#include "platform/documents/office_text.h"
#include "platform/documents/pdf_text.h"
#include "platform/documents/subtitle_text.h"

namespace {

template <typename Reader>
void ReadOrRefuse(Reader read, std::string_view bytes) {
    try {
        const documents::DocumentText text = read(bytes);
        for (const documents::Chapter& chapter : text.chapters)
            if (chapter.start >= text.text.size()) __builtin_trap();  // a chapter begins inside its text
    } catch (const documents::UnreadableDocument& why) {
        if (!*why.what()) __builtin_trap();  // a refusal says why
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    documents::LooksLikeDocx(bytes);
    documents::LooksLikeOdt(bytes);
    documents::LooksLikeFb2(bytes);
    documents::LooksLikeSubtitles(bytes);
    documents::LooksLikePdf(bytes);
    // Pictures' alternative text read or not, by the last byte's lowest bit.
    const documents::ReadingOptions reading{.alternativeText = size > 0 && (data[size - 1] & 1)};
    ReadOrRefuse([&reading](std::string_view b) { return documents::DocxText(b, reading); }, bytes);
    ReadOrRefuse([&reading](std::string_view b) { return documents::OdtText(b, reading); }, bytes);
    ReadOrRefuse([&reading](std::string_view b) { return documents::Fb2Text(b, reading); }, bytes);
    ReadOrRefuse(documents::SubtitleText, bytes);
    ReadOrRefuse(documents::PdfText, bytes);
    return 0;
}
