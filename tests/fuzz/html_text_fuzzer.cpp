// Fuzzes the HTML reader: any bytes, taken as an HTML document, must be read
// without a crash into text as it is written out: blanks collapsed (no blank
// at either end, never two spaces, never more than one blank line in a row),
// or refused with a reason (UnreadableDocument).
#include <cstdint>
#include <string_view>

#include "platform/documents/html_text.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    documents::LooksLikeHtml(bytes);
    // Images' alternative text read or not, by the last byte's lowest bit.
    const documents::ReadingOptions reading{.alternativeText = size > 0 && (data[size - 1] & 1)};
    std::optional<documents::DocumentText> document;
    try {
        document = documents::HtmlText(bytes, "", "zh_CN.UTF-8", reading);
    } catch (const documents::UnreadableDocument& why) {
        Check(*why.what());  // a refusal says why
        return 0;
    }
    if (!document) return 0;
    const std::string& text = document->text;
    if (text.empty()) return 0;
    Check(text.front() != ' ' && text.front() != '\n' && text.back() != ' ' && text.back() != '\n');
    Check(text.find("  ") == std::string::npos);
    Check(text.find("\n\n\n") == std::string::npos);
    return 0;
}
