#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/speech/file_underway.h"

namespace say {

/**
 * Subtitles that follow a speech: one cue per sentence (see BeginsSentence),
 * from the moment its first word is heard to the moment the next sentence's
 * first word is, the last one to the end of the speech. Times are those of
 * the whole speech, chapters one after another, to the millisecond (LRC: to
 * the hundredth of a second). A cue's text is its sentence on one line.
 *
 * The formats, chosen by the file's extension: SubRip (.srt), WebVTT (.vtt)
 * and LRC (.lrc, the timed lyrics that music players, Chinese ones above
 * all, show beside the audio). Cues are written as they are complete, into
 * a file that is there complete or not at all (speech::FileUnderway).
 */
class SubtitleTrack {
public:
    enum class Format { SubRip, WebVtt, Lyrics };

    /** The format @p file's extension names; none for another extension. */
    static std::optional<Format> FormatOf(const std::filesystem::path& file);

    /**
     * Starts @p file, whose extension names a format, named @p by the user or
     * a document (see speech::NamedBy). Throws SayError(OutputUnwritable)
     * when it cannot be created.
     */
    explicit SubtitleTrack(const std::filesystem::path& file, speech::NamedBy by = speech::NamedBy::User);

    /** The speech that follows is of @p text, which stays as it is until EndText. */
    void BeginText(std::u16string_view text);
    /**
     * The speech of the text begun last is over: the sentence being heard
     * ends with it, or where the word at @p next begins (the next file's
     * first, where a chapter's file ends inside a text).
     */
    void EndText(std::size_t next = std::u16string_view::npos);

    /** A word of the text begins at @p position and is heard from @p sample (22050 Hz) of the whole speech. */
    void Word(std::int32_t position, std::int64_t sample);

    /**
     * Ends the last cue where the speech ends, at @p endSample: the file is
     * complete, not yet in place. Throws SayError(OutputUnwritable) when it
     * cannot be written.
     */
    void Complete(std::int64_t endSample);
    /** Puts the complete file in place. Throws SayError(OutputUnwritable) when it cannot be. */
    void PutInPlace();

private:
    // The sentence being heard: where it starts in the speech and in the text, or its text where that has gone.
    struct Open {
        std::int64_t sample;
        std::int32_t from;
        std::optional<std::string> text;
    };

    std::string TextOf(const Open& cue, std::size_t to) const;
    /** Where the sentence whose first word begins at @p position begins: with the quotation marks that open it. */
    std::size_t SentenceStart(std::size_t position) const;
    void Write(const Open& cue, std::int64_t endSample, std::size_t to);
    void Put(const std::string& bytes);
    void Fail();

    const std::filesystem::path file_;
    const Format format_;
    speech::FileUnderway underway_;
    std::u16string_view text_;
    std::optional<Open> open_;
    int written_ = 0;
    std::error_code error_;  // why the file cannot be completed
};

}  // namespace say
