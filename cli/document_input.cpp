/*
 * Turns a file's name and bytes into a document's text, in two steps that a caller can take apart:
 * deciding the format, then reading it. One table ties each format to its name and its file
 * extensions, and serves the lookup by name, the list of names and the guess from a file's name.
 * Reading hands the bytes to the format's own reader, decoding them to UTF-8 first for Markdown
 * and subtitles. Bytes that do not decode and documents that a reader refuses both end as a
 * SayError with InputUnreadable.
 */
#include "cli/document_input.h"

#include <filesystem>
#include <vector>

#include "cli/say_error.h"
#include "cli/translation.h"
#include "platform/automation/utf.h"
#include "platform/documents/epub_text.h"
#include "platform/documents/fb2_text.h"
#include "platform/documents/html_text.h"
#include "platform/documents/markdown_text.h"
#include "platform/documents/office_text.h"
#include "platform/documents/pdf_text.h"
#include "platform/documents/subtitle_text.h"
#include "platform/text/lower_case.h"
#include "platform/text/text_decoding.h"

namespace say {

namespace {

struct FormatName {
    InputFormat format;
    const char* name;
    std::vector<const char*> extensions;
};

// Built at the first call and shared from then on. The order here is the order in which
// InputFormatNames lists the names. Text has no extensions, so a name such as "notes.txt" settles
// nothing and the content decides.
const std::vector<FormatName>& Formats() {
    static const std::vector<FormatName> formats = {
        {InputFormat::Text, "text", {}},                            // plain text
        {InputFormat::Html, "html", {".html", ".htm", ".xhtml"}},   // web pages
        {InputFormat::Epub, "epub", {".epub"}},                     // books
        {InputFormat::Markdown, "markdown", {".md", ".markdown"}},  // CommonMark
        {InputFormat::Odt, "odt", {".odt"}},                        // LibreOffice's
        {InputFormat::Docx, "docx", {".docx"}},                     // Word's
        {InputFormat::Fb2, "fb2", {".fb2"}},                        // FictionBook
        {InputFormat::Subtitles, "subtitles", {".srt", ".vtt"}},    // SubRip, WebVTT
        {InputFormat::Pdf, "pdf", {".pdf"}},                        // PDF
    };
    return formats;
}

// Being [[noreturn]], it lets ReadDocument end in its catch block without a value to return.
[[noreturn]] void Unreadable(const std::string& what) { throw SayError(ExitStatus::InputUnreadable, what); }

// A text file's bytes as UTF-8: in @p encoding, else the one found; bytes that do not decode are an error.
std::string DecodedText(std::string_view bytes, const std::optional<std::string>& encoding, std::string_view locale,
                        const std::string& name) {
    const std::string chosen = encoding ? *encoding : text::EncodingFound(bytes, locale);
    const std::optional<text::DecodedText> decoded = text::DecodeAs(bytes, chosen);
    // The advice to use --encoding is given only when the encoding was found rather than named by
    // the user.
    if (decoded && decoded->invalidAt)
        Unreadable(Worded(encoding ? T("%s: not valid %s at byte %s")
                                   : T("%s: not valid %s at byte %s; name its encoding with --encoding"),
                          {name, chosen, std::to_string(*decoded->invalidAt)}));
    return automation::Utf16ToUtf8(decoded ? decoded->text : u"");
}

}  // namespace

// InputFormat::Found is not in the table, so no name yields it.
std::optional<InputFormat> InputFormatNamed(std::string_view name) {
    const std::string lower = text::LowerCase(name);
    for (const FormatName& format : Formats())
        if (lower == format.name) return format.format;
    return std::nullopt;
}

std::string InputFormatNames() {
    std::string names;
    const std::vector<FormatName>& formats = Formats();
    // The last name follows " or ", the others a comma: "text, html, ... subtitles or pdf".
    for (std::size_t i = 0; i < formats.size(); ++i)
        names += std::string(i == 0 ? "" : i + 1 == formats.size() ? T(" or ") : ", ") + formats[i].name;
    return names;
}

// A known extension wins over the content: "Book.EPUB" is Epub whatever its bytes are. A name
// without one, such as "-", is judged by @p start.
InputFormat FormatOfInput(const std::string& name, std::string_view start) {
    const std::string extension = text::LowerCase(std::filesystem::path(name).extension().string());
    for (const FormatName& format : Formats())
        for (const char* known : format.extensions)
            if (extension == known) return format.format;
    // The first test that matches wins, so the order matters; what none recognises is plain text.
    if (documents::LooksLikePdf(start)) return InputFormat::Pdf;
    if (documents::LooksLikeEpub(start)) return InputFormat::Epub;
    if (documents::LooksLikeOdt(start)) return InputFormat::Odt;
    if (documents::LooksLikeDocx(start)) return InputFormat::Docx;
    if (documents::LooksLikeFb2(start)) return InputFormat::Fb2;
    if (documents::LooksLikeHtml(start)) return InputFormat::Html;
    if (documents::LooksLikeSubtitles(start)) return InputFormat::Subtitles;
    return InputFormat::Text;
}

documents::DocumentText ReadDocument(InputFormat format, std::string_view bytes,
                                     const std::optional<std::string>& encoding, std::string_view locale,
                                     const std::string& name, const documents::ReadingOptions& reading) {
    try {
        switch (format) {
        case InputFormat::Epub: return documents::EpubText(bytes, locale, reading);
        case InputFormat::Odt: return documents::OdtText(bytes, reading);
        case InputFormat::Docx: return documents::DocxText(bytes, reading);
        case InputFormat::Fb2: return documents::Fb2Text(bytes, reading);
        case InputFormat::Pdf: return documents::PdfText(bytes);
        case InputFormat::Markdown:
            return documents::MarkdownText(DecodedText(bytes, encoding, locale, name), locale, reading);
        case InputFormat::Subtitles: return documents::SubtitleText(DecodedText(bytes, encoding, locale, name));
        // These three share the web page reader below; Text and Found have no reader of their own
        // here.
        case InputFormat::Html:
        case InputFormat::Found:
        case InputFormat::Text: break;
        }
        // The page's bytes go in undecoded, with an empty encoding when the user named none.
        auto page = documents::HtmlText(bytes, encoding.value_or(""), locale, reading);
        // Thrown inside the try, so that the handler below words it with the file's name like any
        // reader's refusal.
        if (!page) throw documents::UnreadableDocument("it holds no HTML document");
        return std::move(*page);
    } catch (const documents::UnreadableDocument& why) {
        Unreadable(Worded(T("cannot read %s: %s"), {name, T(why.what())}));
    }
}

}  // namespace say
