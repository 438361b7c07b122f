#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/document_input.h"
#include "platform/documents/document_text.h"
#include "platform/text/text_decoding.h"

/**
 * The text to speak, from files or standard input, read and decoded a
 * parcel at a time: memory stays bounded whatever the size of the input.
 *
 * Each input's encoding: @p encoding when given; otherwise the one the
 * shared decoder finds (platform/text/text_decoding.h) in its first 4 MiB.
 * Bytes that are not valid in that encoding are an error naming the input
 * and the offset of the first such byte: nothing is dropped. Inputs are
 * joined by line breaks.
 *
 * A document (any InputFormat but Text: see document_input.h) is read
 * whole and spoken as a reader sees it; InputFormat::Text reads it as
 * plain text.
 */
namespace say {

class TextSource {
public:
    /** The longest parcel, in UTF-16 code units: a whole book of some 180,000 words. */
    static constexpr std::size_t kParcelLength = std::size_t{1} << 20;

    /**
     * Reads @p names in order ("-" or no names: standard input) for a user
     * of @p locale, in parcels of at most @p parcelLength, documents as
     * @p reading asks. Throws
     * SayError(InputUnreadable) when an input cannot be read or decoded
     * (here, or later from Next), and when there is nothing to say.
     */
    TextSource(std::vector<std::string> names, std::optional<std::string> encoding,
               std::string locale = text::TextLocale(), std::size_t parcelLength = kParcelLength,
               InputFormat format = InputFormat::Found, documents::ReadingOptions reading = {});
    /** The text @p text itself, as one parcel. */
    explicit TextSource(std::u16string text);
    ~TextSource();
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;

    /**
     * The next parcel, ending where a sentence (or else a clause, a word)
     * ends where the text has one; none once everything is read.
     */
    std::optional<std::u16string> Next();

    /** The share of the input, 0..1, that the parcels handed out so far hold; negative when its size is unknown. */
    double Fraction() const;

    /** The language the first document declares (a tag such as "zh-CN"); empty when none does. */
    const std::string& Language() const { return language_; }

    /** A chapter of the documents: where it begins in the whole text (UTF-16 units over all parcels), its title. */
    struct Chapter {
        std::int64_t start;
        std::string title;
    };
    /**
     * The documents' chapters, in order; known for a document once its
     * first parcel is handed out. A plain text's are its lines that are
     * chapters' headings (documents/chapter_lines.h), each known before the
     * parcel it begins in is handed out.
     */
    const std::vector<Chapter>& Chapters() const { return chapters_; }

    /** What the first document with any says of itself (title, author, date; its text and chapters are left empty). */
    const documents::DocumentText& Book() const { return book_; }

private:
    /** Reads and decodes the next block of input; false when all of it is read. */
    bool ReadMore();
    void OpenNext();
    void CloseInput();
    void Decode(std::string_view bytes, bool last);
    void FindChapterLines(std::size_t from, bool last);
    void DecodeDocument(InputFormat format);

    const std::vector<std::string> names_;
    const std::optional<std::string> encoding_;
    const documents::ReadingOptions reading_;
    const std::string locale_;
    const std::size_t parcelLength_;
    const InputFormat format_ = InputFormat::Text;
    std::size_t nextName_ = 0;
    int descriptor_ = -1;
    std::string name_;                              // the input being read, as messages name it
    std::string sample_;                            // its first bytes, until its encoding is known
    std::unique_ptr<text::StreamDecoder> decoder_;  // once it is
    InputFormat document_ = InputFormat::Text;      // a document, read whole into sample_, or text
    std::u16string buffered_;                       // decoded, not yet handed out
    bool ended_ = false;
    std::int64_t totalBytes_ = 0;  // negative when an input's size is unknown
    std::int64_t bytesRead_ = 0;
    std::int64_t unitsDecoded_ = 0;
    std::string language_;
    std::vector<Chapter> chapters_;
    std::u16string line_;         // a plain text's line being decoded, while it may be a heading
    std::int64_t lineStart_ = 0;  // where it begins in the whole text
    bool lineTooLong_ = false;    // longer than any heading
    documents::DocumentText book_;
};

}  // namespace say
