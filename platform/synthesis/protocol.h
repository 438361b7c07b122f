#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/text/text_position.h"

/**
 * What the program and a synthesis worker say to each other over their
 * socket: small messages, each one frame of
 *
 *     length (4 bytes, little-endian: the bytes that follow), type (1 byte), body
 *
 * with integers little-endian and texts as a 4-byte count and the units.
 * The worker speaks first (Hello, with the protocol version); then the
 * program asks (ListVoices, Synthesize, Stop) and the worker answers
 * (Voices; Speech frames for a job, or its Phonemes where the job asked
 * for them instead, then Finished).
 *
 * A frame longer than kMaxFrameBytes, a type nobody knows, a body shorter
 * or longer than its fields, or a count beyond the body is malformed: the
 * reader says so and reads no further. The program treats a worker that
 * sends one like a worker that died.
 */
namespace synthesis {

constexpr std::uint32_t kProtocolVersion = 3;

/** The speech every worker delivers: 22050 samples a second, 16-bit, one channel. */
constexpr int kSampleRate = 22050;

/** The longest frame either side accepts: far beyond any real one (audio comes in 100 ms blocks). */
constexpr std::size_t kMaxFrameBytes = std::size_t{1} << 20;

/** One language a voice speaks; a lower priority number means a better fit. */
struct VoiceLanguage {
    int priority;
    std::string tag; /**< lower-case, e.g. "en-us" */
};

/** An installed voice. */
struct VoiceInfo {
    std::string name;       /**< what the user sees: the token's description */
    std::string identifier; /**< what the synthesizer loads, e.g. "gmw/en-US" */
    std::vector<VoiceLanguage> languages;
};

/**
 * A word being heard from a sample on, as a worker tells it: where it stands
 * in the text that worker was given (UTF-16 code units), its sample counted
 * from the start of that text's speech.
 */
using WordMark = text::Mark<text::origin::Attempt>;

/** Worker → program, first: who it is, and why its engine cannot speak if it cannot. */
struct Hello {
    std::uint32_t version = kProtocolVersion;
    std::string problem; /**< empty when the engine is ready */
    /**
     * What the engine's voice list is made of, in one line: the same key
     * promises the same list, so a list kept under it may stand in for
     * asking. Empty when the engine cannot tell.
     */
    std::string voicesKey;
};

/** Program → worker: which voices are installed? */
struct ListVoices {};

/** Worker → program: the installed voices, in the engine's order. */
struct Voices {
    std::vector<VoiceInfo> voices;
};

/** What a job asks of the engine: its speech, or what it would speak, written down. */
enum class Transcription : std::uint8_t {
    None = 0,     /**< speech */
    Phonemes = 1, /**< the engine's own phoneme names (espeak-ng's mnemonics, as espeak-ng -x shows them) */
    Ipa = 2,      /**< the same in the International Phonetic Alphabet */
};

/** Program → worker: speak @p text with these settings, as job @p job. */
struct Synthesize {
    std::uint32_t job = 0;
    std::string voice; /**< the voice's identifier */
    std::int32_t wordsPerMinute = 175;
    std::int32_t amplitude = 100; /**< 0 .. 100 */
    std::u16string text;
    Transcription transcription = Transcription::None;
};

/** Program → worker: stop job @p job (running or waiting) at once. */
struct Stop {
    std::uint32_t job = 0;
};

/** Worker → program: the next samples of a job (22050 Hz, 16-bit, mono) and the words that begin among them. */
struct Speech {
    std::uint32_t job = 0;
    std::vector<WordMark> words;
    std::vector<std::int16_t> samples;
    /**
     * Whether the words told so far have all their speech handed over: the
     * worker holds back the speech of the word being spoken until the next
     * begins, but for a job's first block, which goes at once.
     */
    bool wordsWhole = true;
};

/** Worker → program: the phonemes of a job that asked for them, a line (UTF-8) per clause. */
struct Phonemes {
    std::uint32_t job = 0;
    std::vector<std::string> lines;
};

/** Worker → program: a job is over; no more Speech of it follows. */
struct Finished {
    enum class Outcome : std::uint8_t { Completed = 0, Stopped = 1, Failed = 2 };
    std::uint32_t job = 0;
    Outcome outcome = Outcome::Completed;
};

using Message = std::variant<Hello, ListVoices, Voices, Synthesize, Stop, Speech, Finished, Phonemes>;

/** Appends @p message, framed, to @p out. */
void Encode(const Message& message, std::vector<std::uint8_t>& out);

/**
 * Takes the bytes of a stream as they arrive and hands out whole messages.
 * Not thread-safe; one per connection.
 */
class FrameReader {
public:
    enum class Result { Message, NeedMore, Malformed };

    /** Room for at least @p bytes more; fill some of it, then call Received with how many. */
    std::span<std::uint8_t> Space(std::size_t bytes);
    void Received(std::size_t bytes);

    /** The next whole message in @p out; NeedMore when it has not all arrived; Malformed for ever once it is. */
    Result Next(Message& out);

    /** The bytes received that no message has taken yet. */
    std::size_t Unread() const { return end_ - begin_; }

private:
    // Never zero-filled: only bytes the stream delivered are read, and pages that no bytes have reached
    // are never touched. The room asked for is made for frames of speech; the first message is a Hello
    // of a few dozen bytes, read while the first words wait for it.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0; /**< where the next frame starts */
    std::size_t end_ = 0;   /**< where the received bytes end */
    bool malformed_ = false;
};

}  // namespace synthesis
