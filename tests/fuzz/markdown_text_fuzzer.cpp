// Fuzzes the Markdown reader: any text, rendered and read as HTML, must be
// read without a crash into text whose blanks are collapsed as written, or
// refused with a reason (UnreadableDocument).
#include <cstdint>
#include <string_view>

#include "platform/documents/markdown_text.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto document =
            documents::MarkdownText(std::string_view(reinterpret_cast<const char*>(data), size), "zh_CN.UTF-8");
        const std::string& text = document.text;
        Check(text.find("\n\n\n") == std::string::npos);
        for (const documents::Chapter& chapter : document.chapters) Check(chapter.start < text.size());
    } catch (const documents::UnreadableDocument& why) {
        Check(*why.what());  // a refusal says why
    }
    return 0;
}
