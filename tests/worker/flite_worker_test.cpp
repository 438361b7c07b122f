// flite's worker, driven by the supervisor as the program drives it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/synthesis/worker_pool.h"
#include "tests/support/job_recorder.h"
#include "worker/flite/flite_text.h"

using namespace synthesis;

namespace {

double Seconds(const JobRecorder& job) { return static_cast<double>(job.Samples()) / kSampleRate; }

// The mean square of the samples against full scale, in decibels: a constant level of 3276.8, a
// tenth of full scale, would give -20. A job without samples divides zero by zero, and the NaN
// fails the EXPECT_NEAR comparisons.
double Decibels(const JobRecorder& job) {
    const std::vector<std::int16_t> speech = job.Speech();
    double sum = 0;
    for (std::int16_t s : speech) sum += static_cast<double>(s) * s;
    return 10 * std::log10(sum / static_cast<double>(speech.size()) / (32768.0 * 32768.0));
}

// One pool serves every test of the suite, created before the first and deleted after the last, so
// a worker lost in one test would be felt by the next.
class FliteWorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pool = new WorkerPool(WorkerPool::DefaultOptions("tessavo-flite-worker")); }
    static void TearDownTestSuite() { delete pool; }

    // Submits one job and waits for it, so that callers can read the recorder at once. The
    // defaults are the normal speed and volume which the rate and volume test measures against.
    static std::shared_ptr<JobRecorder> Speak(const std::string& voice, const std::u16string& text,
                                              int wordsPerMinute = 175, int amplitude = 100) {
        auto recorder = std::make_shared<JobRecorder>();
        pool->Submit({voice, wordsPerMinute, amplitude, text}, Priority::Speech, recorder);
        recorder->WaitUntilFinished();
        return recorder;
    }

    static WorkerPool* pool;
};
WorkerPool* FliteWorkerTest::pool = nullptr;

// In the order in which the pool lists them: the first test compares the two index by index.
const char* const kVoices[] = {"flite/rms", "flite/slt", "flite/awb", "flite/kal16"};

const std::u16string kHarvard =
    u"The birch canoe slid on the smooth planks. Glue the sheet to the dark blue background. "
    u"It's easy to tell the depth of a well. These days a chicken leg is a rare dish.";

TEST_F(FliteWorkerTest, ItOffersTheFourCmuVoicesInAmericanEnglish) {
    const std::vector<VoiceInfo> voices = pool->Voices();
    ASSERT_EQ(voices.size(), 4u);
    EXPECT_EQ(voices[0].name, "English (America) \u2014 rms, male (flite)");
    EXPECT_EQ(voices[2].name, "English (Scotland) \u2014 awb, male (flite)");
    for (std::size_t i = 0; i < voices.size(); ++i) {
        EXPECT_EQ(voices[i].identifier, kVoices[i]);
        ASSERT_EQ(voices[i].languages.size(), 1u);
        EXPECT_EQ(voices[i].languages[0].tag, "en-us");
    }
}

// Each token that sounds gets one mark, at its exact place, in order, handed
// over with the speech it begins in; the non-ASCII word and the price too.
TEST_F(FliteWorkerTest, WordMarksFollowTheTokensOfTheText) {
    const std::u16string text = u"Hello there, it costs $5.20 today. The caf\u00e9 is open; see you at 10:30!";
    // Commas, full stops and the like belong to no token, while "$5.20" and "10:30" are one token
    // each, however many words are spoken for them.
    const std::vector<std::u16string> tokens = {u"Hello", u"there", u"it",        u"costs", u"$5.20",
                                                u"today", u"The",   u"caf\u00e9", u"is",    u"open",
                                                u"see",   u"you",   u"at",        u"10:30"};
    for (const char* voice : kVoices) {
        const auto speech = Speak(voice, text);
        const std::vector<JobMark> marks = speech->Words();
        const std::vector<std::int64_t> reached_before = speech->SamplesBeforeWords();
        EXPECT_GT(Seconds(*speech), 3) << voice;
        ASSERT_EQ(marks.size(), tokens.size()) << voice;
        EXPECT_LT(marks.front().sample, kSampleRate / 10) << voice << ": speech starts at once";
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const JobMark& mark = marks[i];
            // Positions and lengths count UTF-16 units of the text submitted. Counted in UTF-8
            // bytes, all marks after the é of "café" would be one too far.
            EXPECT_EQ(text.substr(mark.position.At(), mark.length), tokens[i]) << voice << " word " << i;
            if (i > 0) {
                EXPECT_GT(mark.sample, marks[i - 1].sample) << voice << " word " << i;
            }
            EXPECT_LT(mark.sample, speech->Samples()) << voice;
            // The count of samples that had arrived when the mark did. Were it above the mark's
            // own sample, the word would already have been handed over before its mark.
            EXPECT_LE(reached_before[i], mark.sample) << voice << ": a mark before its speech";
        }
    }
}

// Rate 10 is three times as fast as rate 0 and -10 a third as fast; volume 20 is a fifth as loud;
// at the same volume every voice is as loud as the others.
TEST_F(FliteWorkerTest, RateAndVolumeActAsOnEveryOtherVoice) {
    std::vector<double> loudness;
    for (const char* voice : kVoices) {
        const auto normal = Speak(voice, kHarvard);
        // 525 is three times the default 175, so the speech should last a third as long. 58 is
        // about 175 / 3 and should make it three times as long.
        EXPECT_NEAR(Seconds(*Speak(voice, kHarvard, 525)) / Seconds(*normal), 1 / 3.0, 0.05) << voice;
        EXPECT_NEAR(Seconds(*Speak(voice, kHarvard, 58)) / Seconds(*normal), 3.0, 0.3) << voice;
        // A fifth of the amplitude is 20 * log10(0.2), about -13.98 dB, whatever the loudness of
        // the voice itself.
        EXPECT_NEAR(Decibels(*Speak(voice, kHarvard, 175, 20)) - Decibels(*normal), 20 * std::log10(0.2), 0.3) << voice;
        loudness.push_back(Decibels(*normal));
    }
    const auto [softest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LT(*loudest - *softest, 2.0);
}

// Texts that make flite overflow a buffer or take time and memory without
// bound are read whole, in one worker, with nothing skipped.
TEST_F(FliteWorkerTest, HostileTextsAreReadWithoutTheWorkerDying) {
    // Taken before the first text: a worker that died and was replaced would show up as a
    // different process id at the end.
    const std::vector<pid_t> before = pool->WorkerIds();
    const auto dots = Speak("flite/rms", u"a" + std::u16string(10000, u'.') + u" after the dots.");
    EXPECT_TRUE(dots->Skipped().empty());
    // The words are "a", "after", "the" and "dots"; the ten thousand full stops get no mark.
    EXPECT_EQ(dots->Words().size(), 4u);
    // Spelled out: a thousand letters make minutes of speech, in time that grows with them, no more.
    const auto word = Speak("flite/rms", u"before " + std::u16string(1000, u'x') + u" after.");
    EXPECT_TRUE(word->Skipped().empty());
    // "before " fills units 0 to 6, the letters 7 to 1006 and a blank 1007, so "after" starts at
    // 1008. Reaching it shows that the long word did not cut the text short.
    EXPECT_EQ(word->Positions().back(), 1008);
    EXPECT_EQ(pool->WorkerIds(), before) << "no worker died";
}

TEST(FliteTextTest, PiecesAreShortAndCleanAndKeepTheirPlaces) {
    // Forty sentences of 19 characters force several pieces; after them come a run of 300 marks, a
    // word of 250 letters and two characters of three bytes each, one case for each limit checked
    // below.
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"One sentence here. ";
    text += u"word" + std::u16string(300, u'!') + u" " + std::u16string(250, u'y') + u" \u4f60\u597d end";
    const std::vector<FlitePiece> pieces = PrepareForFlite(text);
    ASSERT_GT(pieces.size(), 5u);
    std::size_t longestToken = 0, longestRun = 0, run = 0;
    std::int32_t last = -1;
    for (const FlitePiece& piece : pieces) {
        // One offset for each byte, and one more that closes the map.
        ASSERT_EQ(piece.offsets.size(), piece.utf8.size() + 1);
        const auto characters =
            std::count_if(piece.utf8.begin(), piece.utf8.end(), [](char c) { return (c & 0xC0) != 0x80; });
        // Bytes of the form 10xxxxxx continue a character and were not counted, so the limit is in
        // characters. The extra thirtieth leaves room for blanks that the preparation puts into
        // long tokens.
        EXPECT_LE(characters, static_cast<std::ptrdiff_t>(kFlitePieceLength + kFlitePieceLength / 30))
            << "with blanks of its own";
        std::size_t token = 0;
        for (std::size_t i = 0; i < piece.utf8.size(); ++i) {
            EXPECT_GE(piece.offsets[i], last) << "in order";
            last = piece.offsets[i];
            token = piece.utf8[i] == ' ' ? 0 : token + 1;
            run = piece.utf8[i] == '!' ? run + 1 : 0;  // a run may go on in the next piece
            longestToken = std::max(longestToken, token);
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_LE(longestToken, kLongestToken);
    // Equal, not merely within the limit: the 300 marks must be cut down to the longest run
    // allowed, not dropped altogether.
    EXPECT_EQ(longestRun, kLongestPunctuationRun);
    const FlitePiece& end = pieces.back();
    EXPECT_EQ(end.utf8.substr(end.utf8.size() - 10), "\xe4\xbd\xa0\xe5\xa5\xbd end");
    // The last ten bytes are two characters of three bytes, a blank and "end". In UTF-16 the same
    // tail is 2 + 1 + 3 = 6 units, hence the 6.
    EXPECT_EQ(end.offsets[end.utf8.size() - 10], static_cast<std::int32_t>(text.size()) - 6) << "你 keeps its place";

    // A short line without a mark ends its phrase; wrapped prose goes on.
    const std::vector<FlitePiece> lines = PrepareForFlite(
        u"The Title\nShall I compare thee to a summer's day? Thou art more\nlovely and more temperate.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].utf8,
              "The Title,\nShall I compare thee to a summer's day? Thou art more\nlovely and more temperate.");
    // "The Title" takes bytes 0 to 8, so the added comma is byte 9. It has no place of its own in
    // the text and borrows that of the line break, which is also 9.
    EXPECT_EQ(lines[0].offsets[9], 9) << "the comma stands where the line break does";
}

}  // namespace
