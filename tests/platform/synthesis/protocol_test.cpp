/*
 * Sends messages through Encode and FrameReader and back, and feeds the reader damaged frames.
 * Encode appends to a byte vector, so several calls build one stream; ReadAll hands that stream to
 * a reader piece by piece and collects the messages and the last result. A good stream ends in
 * NeedMore, a bad one in Malformed. Many damaged frames are good ones with bytes overwritten,
 * which relies on the layout: a four-byte length, then a type byte and the fields, the length
 * counting everything after itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/synthesis/protocol.h"

using namespace synthesis;

namespace {

std::vector<std::uint8_t> Encoded(const Message& message) {
    std::vector<std::uint8_t> bytes;
    Encode(message, bytes);
    return bytes;
}

// Feeds @p bytes to a reader in pieces of @p step and returns what it made of them.
std::vector<Message> ReadAll(const std::vector<std::uint8_t>& bytes, std::size_t step, FrameReader::Result* last) {
    // One reader serves all pieces, because it has to keep the start of a frame until a later
    // piece completes it.
    FrameReader reader;
    std::vector<Message> messages;
    *last = FrameReader::Result::NeedMore;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        const std::size_t n = std::min(step, bytes.size() - at);
        std::memcpy(reader.Space(n).data(), bytes.data() + at, n);
        reader.Received(n);
        // One piece may complete several frames, so the reader is drained before it gets more
        // bytes.
        Message message;
        while ((*last = reader.Next(message)) == FrameReader::Result::Message) messages.push_back(message);
        if (*last == FrameReader::Result::Malformed) break;
    }
    return messages;
}

TEST(ProtocolTest, EveryMessageComesBackAsItWasSentInWholeOrInPieces) {
    // The checks below find messages by index, so inserting one in the middle shifts them. Among
    // the edge cases are a voice without languages, an empty phoneme line and a character that
    // takes two UTF-16 units.
    const std::vector<Message> sent = {
        Hello{kProtocolVersion, "no data folder", "espeak-ng 1.51 9f2c"},
        ListVoices{},
        Voices{{{"English (America)", "gmw/en-US", {{2, "en-us"}, {5, "en"}}}, {"Chinese", "sit/cmn", {}}}},
        Synthesize{7, "gmw/en-US", 250, 80, u"h\u00E9llo \U0001F600"},
        Stop{7},
        Speech{7, {{0, 0, 5}, {4410, 6, 2}}, {0, 1, -1, 32767, -32768}},
        Finished{7, Finished::Outcome::Stopped},
        Synthesize{8, "sit/cmn", 175, 100, u"你好", Transcription::Ipa},
        Phonemes{8, {"ni\u02E7\u02E5 xau\u02E8\u02E9\u02E6", ""}},
    };
    std::vector<std::uint8_t> stream;
    for (const Message& message : sent) Encode(message, stream);
    // Pieces of 1 byte split every longer field, pieces of 3 cut through the four-byte length, and
    // the whole stream delivers nine frames at once.
    for (const std::size_t step : {std::size_t{1}, std::size_t{3}, stream.size()}) {
        FrameReader::Result last;
        const std::vector<Message> received = ReadAll(stream, step, &last);
        EXPECT_EQ(last, FrameReader::Result::NeedMore) << "step " << step;
        ASSERT_EQ(received.size(), sent.size()) << "step " << step;
        EXPECT_EQ(std::get<Hello>(received[0]).problem, "no data folder");
        EXPECT_EQ(std::get<Hello>(received[0]).voicesKey, "espeak-ng 1.51 9f2c");
        EXPECT_EQ(std::get<Voices>(received[2]).voices[0].languages[1].tag, "en");
        EXPECT_EQ(std::get<Synthesize>(received[3]).text, u"h\u00E9llo \U0001F600");
        EXPECT_EQ(std::get<Speech>(received[5]).samples, (std::vector<std::int16_t>{0, 1, -1, 32767, -32768}));
        EXPECT_EQ(std::get<Speech>(received[5]).words[1].sample, 4410);
        EXPECT_EQ(std::get<Finished>(received[6]).outcome, Finished::Outcome::Stopped);
        EXPECT_EQ(std::get<Synthesize>(received[3]).transcription, Transcription::None);
        EXPECT_EQ(std::get<Synthesize>(received[7]).transcription, Transcription::Ipa);
        EXPECT_EQ(std::get<Phonemes>(received[8]).lines,
                  (std::vector<std::string>{"ni\u02E7\u02E5 xau\u02E8\u02E9\u02E6", ""}));
    }
}

// Frames of speech as workers send them, some seconds long, read in the blocks a socket hands over: the
// reader moves a frame begun in one block to the front and grows its room as it goes, and every sample
// comes back in its place.
TEST(ProtocolTest, LongFramesOfSpeechComeBackWholeWhateverTheBlocks) {
    auto speech = [](std::uint32_t job, std::size_t count) {
        std::vector<std::int16_t> samples(count);
        // The factor is odd, so the values repeat only after 65536 samples and a shifted or lost
        // block shows. For job 1, sample 9 is 71272, which wraps to 5736.
        for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(i * 7919 + job);
        return Speech{job, {{0, 0, 1}}, samples};
    };
    // The two long ones carry 132300 and 280000 bytes of samples; the second exceeds even the
    // largest block below, 262144 bytes, so it spans blocks at every step.
    const std::vector<Message> sent = {Hello{}, speech(1, 66150), Finished{1}, speech(2, 140000), speech(3, 5)};
    std::vector<std::uint8_t> stream;
    for (const Message& message : sent) Encode(message, stream);
    for (const std::size_t step : {std::size_t{4096}, std::size_t{65537}, std::size_t{256} * 1024}) {
        FrameReader::Result last;
        const std::vector<Message> received = ReadAll(stream, step, &last);
        EXPECT_EQ(last, FrameReader::Result::NeedMore) << "step " << step;
        ASSERT_EQ(received.size(), sent.size()) << "step " << step;
        for (const std::size_t i : {1, 3, 4})
            EXPECT_EQ(std::get<Speech>(received[i]).samples, std::get<Speech>(sent[i]).samples)
                << "step " << step << ", message " << i;
    }
}

TEST(ProtocolTest, MalformedStreamsAreRefusedWithoutReadingBeyondThem) {
    const auto speech = Encoded(Speech{1, {{0, 0, 1}}, {1, 2, 3}});
    auto withLength = [](std::vector<std::uint8_t> frame, std::uint32_t length) {
        std::memcpy(frame.data(), &length, sizeof length);
        return frame;
    };
    // Offset 9 skips the length, type and job number. The frame length stays true, so only the
    // count is wrong.
    auto withWordCount = [&](std::uint32_t count) {
        std::vector<std::uint8_t> frame = speech;
        std::memcpy(frame.data() + 4 + 1 + 4, &count, sizeof count);
        return frame;
    };
    std::vector<std::uint8_t> trailing = speech;
    trailing.push_back(0);
    // The first two rows announce more bytes than they carry and must be refused on the length
    // alone: a reader that waited for the rest would report NeedMore. In the other rows the length
    // matches the bytes present, so the fault lies in what is framed.
    struct Row {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } table[] = {
        {"a length of 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF, 6}},
        {"a length just past the limit", withLength({0, 0, 0, 0, 6}, kMaxFrameBytes + 1)},
        {"an empty frame", {0, 0, 0, 0}},
        {"an unknown type", {1, 0, 0, 0, 99}},
        {"type zero", {1, 0, 0, 0, 0}},
        {"a body shorter than its fields", withLength(std::vector<std::uint8_t>(speech.begin(), speech.end() - 1),
                                                      static_cast<std::uint32_t>(speech.size() - 5))},
        {"a body longer than its fields", withLength(trailing, static_cast<std::uint32_t>(trailing.size() - 4))},
        {"a word count past the body", withWordCount(1000000)},
        {"a word count of 4 G", withWordCount(0xFFFFFFFF)},
        {"an unknown outcome",
         [] {
             auto frame = Encoded(Finished{1, Finished::Outcome::Completed});
             // The outcome is the last byte of the frame, so nothing else changes.
             frame.back() = 9;
             return frame;
         }()},
        {"an unknown transcription",
         [] {
             auto frame = Encoded(Synthesize{1, "v", 175, 100, u"a", Transcription::Phonemes});
             frame.back() = 3;
             return frame;
         }()},
        {"a line count past the body",
         [] {
             auto frame = Encoded(Phonemes{1, {"a"}});
             // Raises the line count from 1 to 2 while only one line follows.
             frame[4 + 1 + 4] = 2;
             return frame;
         }()},
    };
    for (const Row& row : table) {
        FrameReader::Result last;
        const std::vector<Message> received = ReadAll(row.bytes, row.bytes.size(), &last);
        EXPECT_TRUE(received.empty()) << row.what;
        EXPECT_EQ(last, FrameReader::Result::Malformed) << row.what;
    }
}

TEST(ProtocolTest, AMalformedFrameEndsTheStreamForGood) {
    // Length 1 covers just the type byte 99, which names no message. The Stop behind it is well
    // formed and arrives in the same piece, so a reader that silently skipped the bad frame would
    // return it.
    std::vector<std::uint8_t> stream = {1, 0, 0, 0, 99};
    Encode(Stop{3}, stream);
    FrameReader::Result last;
    EXPECT_TRUE(ReadAll(stream, stream.size(), &last).empty());
    EXPECT_EQ(last, FrameReader::Result::Malformed) << "nothing after a malformed frame is believed";
}

}  // namespace
