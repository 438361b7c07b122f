// Fuzzes the EPUB reader: any bytes, taken as a book, must be read or refused
// with a reason (UnreadableDocument), never crash, whatever their archive,
// package, spine or documents hold.
#include <cstdint>
#include <string_view>

#include "platform/documents/epub_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    documents::LooksLikeEpub(bytes);
    try {
        documents::EpubText(bytes, "zh_CN.UTF-8");
    } catch (const documents::UnreadableDocument& why) {
        if (!*why.what()) __builtin_trap();  // a refusal says why
    }
    return 0;
}
