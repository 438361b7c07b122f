/*
 * Turns a list of inputs into one run of UTF-16 text and hands it out in parcels. Next pulls
 * through ReadMore, which opens one input at a time, collects a sample until format and encoding
 * are settled, then passes bytes to Decode or a whole document to DecodeDocument. Both add to the
 * end of buffered_, while Next takes from its front, so chapter positions are counted from
 * unitsDecoded_, which never shrinks. The state of one input lasts until CloseInput, and the next
 * is opened only after that.
 */
#include "cli/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/say_error.h"
#include "cli/translation.h"
#include "platform/automation/utf.h"
#include "platform/documents/chapter_lines.h"
#include "platform/speech/text_chunks.h"
#include "platform/text/characters.h"

namespace say {

namespace {

// How much of an input its encoding is found from.
constexpr std::size_t kSampleBytes = std::size_t{4} << 20;
// How much is read at a time.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// The longest line looked at as a chapter's heading might be (documents/chapter_lines.h): headings are short.
constexpr std::size_t kLongestLineLooked = 80;

[[noreturn]] void Unreadable(const std::string& what) { throw SayError(ExitStatus::InputUnreadable, what); }

// True for empty text too, which is what starts the constructor's reading loop.
bool Blank(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return text::IsBlank(c); });
}

// The size of the input @p name, when it is a file whose size is known.
std::optional<std::int64_t> SizeOf(const std::string& name) {
    struct stat status {};
    const int result = name == "-" ? fstat(STDIN_FILENO, &status) : stat(name.c_str(), &status);
    // Pipes and terminals have no size to count on. A failed stat is not reported here: OpenNext
    // meets the same input later and gives the reason.
    if (result != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return status.st_size;
}

}  // namespace

TextSource::TextSource(std::vector<std::string> names, std::optional<std::string> encoding, std::string locale,
                       std::size_t parcelLength, InputFormat format, documents::ReadingOptions reading)
    : names_(names.empty() ? std::vector<std::string>{"-"} : std::move(names)),
      encoding_(std::move(encoding)),
      reading_(reading),
      locale_(std::move(locale)),
      parcelLength_(parcelLength),
      format_(format) {
    if (encoding_ && !text::StreamDecoder(*encoding_).Known())
        throw SayError(ExitStatus::BadUsage, Worded(T("unknown encoding \"%s\""), {*encoding_}));
    for (const std::string& name : names_) {
        const auto size = SizeOf(name);
        // One unknown size makes the total unknown for good: 300, unknown, 200 gives 300, -1, -1.
        totalBytes_ = size && totalBytes_ >= 0 ? totalBytes_ + *size : -1;
    }
    // Whether there is anything to say is known before anything is spoken.
    while (Blank(buffered_) && ReadMore()) {
    }
    if (Blank(buffered_)) Unreadable(T("nothing to say: the input is empty"));
}

// parcelLength_ is declared before buffered_, so it takes the size before the text is moved away.
// With ended_ set, Next never calls ReadMore.
TextSource::TextSource(std::u16string text) : parcelLength_(text.size()), buffered_(std::move(text)), ended_(true) {
    unitsDecoded_ = totalBytes_ = bytesRead_ = static_cast<std::int64_t>(buffered_.size());
}

TextSource::~TextSource() { CloseInput(); }

void TextSource::OpenNext() {
    const std::string& name = names_[nextName_++];
    name_ = name == "-" ? T("standard input") : name;
    // Standard input is duplicated so that CloseInput can close the descriptor without closing the
    // process's own.
    descriptor_ = name == "-" ? dup(STDIN_FILENO) : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) Unreadable(Worded(T("cannot read %s: %s"), {name_, std::strerror(errno)}));
    struct stat status {};
    // Opening a folder for reading succeeds, so it has to be caught here.
    if (fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode))
        Unreadable(Worded(T("cannot read %s: %s"), {name_, T("it is a folder")}));
    // Inputs are joined by a line break.
    if (unitsDecoded_ > 0) {
        // Added past FindChapterLines, so lineStart_ is set by hand below. Inputs that gave no
        // text before this one add no break.
        buffered_ += u'\n';
        ++unitsDecoded_;
    }
    lineStart_ = unitsDecoded_;
}

void TextSource::CloseInput() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
    decoder_.reset();
    document_ = InputFormat::Text;
    sample_.clear();
}

void TextSource::DecodeDocument(InputFormat format) {
    documents::DocumentText document = ReadDocument(format, sample_, encoding_, locale_, name_, reading_);
    if (language_.empty()) language_ = document.language;
    // Title, author and date are taken together from one document, so they never mix two books;
    // the cover may come from a later one.
    if (book_.title.empty() && book_.author.empty()) {
        book_.title = document.title;
        book_.author = document.author;
        book_.date = document.date;
    }
    if (book_.cover.type.empty()) book_.cover = std::move(document.cover);
    // Byte offsets in the document's UTF-8 become units of the whole text's UTF-16.
    std::int64_t units = unitsDecoded_;
    std::size_t counted = 0;
    for (documents::Chapter& chapter : document.chapters) {
        // The count runs on from one chapter to the next, so starts must ascend. Continuation
        // bytes add nothing and four-byte characters add a surrogate pair: "é中😀" is 9 bytes and 1
        // + 1 + 2 = 4 units.
        for (; counted < chapter.start && counted < document.text.size(); ++counted) {
            const auto byte = static_cast<unsigned char>(document.text[counted]);
            if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
        }
        chapters_.push_back({units, std::move(chapter.title)});
    }
    decoder_ = std::make_unique<text::StreamDecoder>("UTF-8");
    Decode(document.text, true);
}

void TextSource::Decode(std::string_view bytes, bool last) {
    const std::size_t before = buffered_.size();
    decoder_->Decode(bytes, last, buffered_);
    // Must run before unitsDecoded_ grows, since the scan takes it as the position of the first
    // new unit.
    if (document_ == InputFormat::Text) FindChapterLines(before, last);
    unitsDecoded_ += static_cast<std::int64_t>(buffered_.size() - before);
    if (const auto invalid = decoder_->InvalidAt())
        Unreadable(Worded(encoding_ ? T("%s: not valid %s at byte %s")
                                    : T("%s: not valid %s at byte %s; name its encoding with --encoding"),
                          {name_, encoding_ ? *encoding_ : decoder_->Encoding(), std::to_string(*invalid)}));
}

// Scans the units from @p from on. A line may span several blocks, so line_, lineStart_ and
// lineTooLong_ carry over between calls.
void TextSource::FindChapterLines(std::size_t from, bool last) {
    const auto endLine = [this] {
        if (!lineTooLong_ && documents::IsChapterHeading(line_)) {
            std::size_t blanks = 0;
            while (blanks < line_.size() && (text::IsBlank(line_[blanks]) || line_[blanks] == u'\uFEFF')) ++blanks;
            chapters_.push_back(
                {lineStart_ + static_cast<std::int64_t>(blanks), automation::Utf16ToUtf8(line_.substr(blanks))});
            chapters_.back().title = documents::OneLine(chapters_.back().title);
        }
        line_.clear();
        lineTooLong_ = false;
    };
    // Turns an index in buffered_ into a position in the whole text: with 1000 units decoded and
    // 200 still buffered, base is 800, and a break at index 250 starts the next line at 1051.
    const std::int64_t base = unitsDecoded_ - static_cast<std::int64_t>(from);
    for (std::size_t at = from; at < buffered_.size(); ++at) {
        if (text::IsLineBreak(buffered_[at])) {
            endLine();
            lineStart_ = base + static_cast<std::int64_t>(at) + 1;
        } else if (line_.size() < kLongestLineLooked) {
            line_ += buffered_[at];
        } else {
            lineTooLong_ = true;
        }
    }
    // The last line of an input may have no break after it.
    if (last) endLine();
}

// True means only that a read was made, perhaps with nothing decoded yet, so callers loop until
// buffered_ holds enough.
bool TextSource::ReadMore() {
    if (descriptor_ < 0) {
        if (nextName_ == names_.size()) return false;
        OpenNext();
    }
    std::string block(kBlockBytes, '\0');
    ssize_t got;
    while ((got = read(descriptor_, block.data(), block.size())) < 0 && errno == EINTR) {
    }
    if (got < 0) Unreadable(Worded(T("cannot read %s: %s"), {name_, std::strerror(errno)}));
    block.resize(static_cast<std::size_t>(got));
    bytesRead_ += got;
    // Only a read of 0 bytes is the end; a pipe may give short blocks before it.
    const bool last = got == 0;
    if (!decoder_) {
        sample_ += block;
        if (document_ == InputFormat::Text && sample_.size() < kSampleBytes && !last) return true;
        // A document is read whole before it is taken apart.
        if (document_ == InputFormat::Text)
            document_ = format_ != InputFormat::Found ? format_ : FormatOfInput(names_[nextName_ - 1], sample_);
        // Once document_ is set to a document format, the sample limit above no longer applies and
        // sample_ grows to the whole input.
        if (document_ != InputFormat::Text) {
            if (!last) return true;
            DecodeDocument(document_);
        } else {
            decoder_ = std::make_unique<text::StreamDecoder>(encoding_ ? *encoding_
                                                                       : text::EncodingFound(sample_, locale_, last));
            // The sample is the start of the text as well, so it is decoded before later blocks go
            // straight to the decoder.
            Decode(sample_, last);
        }
        sample_.clear();
    } else {
        // At the end the block is empty, but the call still lets the decoder finish and the last
        // line be looked at.
        Decode(block, last);
    }
    if (last) CloseInput();
    return true;
}

std::optional<std::u16string> TextSource::Next() {
    while (!ended_ && buffered_.size() <= parcelLength_) ended_ = !ReadMore();
    if (buffered_.empty()) return std::nullopt;
    // The loop above reads until more than a parcel is buffered, so a cut is sought only where
    // text follows it; a remainder that fits goes out whole.
    const std::size_t end =
        ended_ && buffered_.size() <= parcelLength_ ? buffered_.size() : speech::ChunkEnd(buffered_, 0, parcelLength_);
    std::u16string parcel = buffered_.substr(0, end);
    buffered_.erase(0, end);
    return parcel;
}

double TextSource::Fraction() const {
    if (totalBytes_ < 0) return -1;
    if (totalBytes_ == 0 || unitsDecoded_ == 0) return 1;
    // The bytes of what is still buffered are estimated from the units decoded so far.
    const double handedOut = 1 - static_cast<double>(buffered_.size()) / static_cast<double>(unitsDecoded_);
    // With 300 units decoded, 75 of them buffered, and 600 of 1000 bytes read, this is 0.75 * 0.6
    // = 0.45. A file that grows after its size was taken would pass 1 without the clamp.
    return std::clamp(handedOut * static_cast<double>(bytesRead_) / static_cast<double>(totalBytes_), 0.0, 1.0);
}

}  // namespace say
