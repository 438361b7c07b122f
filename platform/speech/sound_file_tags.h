#pragma once

#include <cstdint>
#include <string>

/** What a sound file says of itself besides its sound: who and what it is, and where its chapters begin. */
namespace speech {

/** The tags of a sound file, in UTF-8; empty ones are not written. */
struct SoundFileTags {
    std::string title;
    std::string artist;    /**< the author, for a book */
    std::string album;     /**< the book a chapter's file belongs to */
    std::string track;     /**< "3/12": the chapter's number and how many there are */
    std::string genre;     /**< "Audiobook" */
    std::string date;      /**< when the book was written or published: "2024-03-05", "2024" */
    std::string cover;     /**< the bytes of a JPEG or PNG picture */
    std::string coverType; /**< "image/jpeg" or "image/png" */
};

/** A chapter of a sound file: where it begins in the speech written to it, and its title. */
struct ChapterMark {
    std::int64_t sample; /**< in the synthesizer's samples (22050 a second), from the file's start */
    std::string title;
};

}  // namespace speech
