// The speech service when the engine breaks: run with a worker switch that
// makes it abort (or hang) at the word "zebra", and over every text our
// fuzzers kept. Reading aloud and files go on in order; only what breaks the
// engine is lost, and a file says how many stretches it lost.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/automation/registry.h"
#include "platform/automation/utf.h"
#include "platform/platform.h"
#include "tests/support/late_bound.h"

using namespace automation;
using namespace std::chrono_literals;
using late_bound::Call;
using late_bound::Number;

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder for the played sound and the exported file, and offers two ways
// to put a text through the engine: WordsHeard reads it aloud and Export writes it to a file.
class SpeechFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        folder_ = fs::temp_directory_path() / ("tessavo-faults-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (folder_ / "heard.raw").c_str(), 1);
        ASSERT_EQ(PlatformInitialize(), Status::Ok);
    }
    void TearDown() override {
        // The platform stops before the folder goes, so that no open device is still writing
        // there.
        PlatformUninitialize();
        fs::remove_all(folder_);
    }

    static Ref<Object> New(const char16_t* progId) {
        Ref<Object> object;
        EXPECT_EQ(CreateObject(progId, &object), Status::Ok);
        return object;
    }
    static void Put(Object& object, const char16_t* member, Variant value, InvokeKind kind = InvokeKind::PropertyPut) {
        // A put by reference passes the address of this local, which outlives the call below. A
        // plain put passes a copy instead.
        Variant argument = std::move(value);
        std::vector<Variant> arguments;
        arguments.push_back(kind == InvokeKind::PropertyPutRef ? Variant::Reference(&argument) : argument);
        EXPECT_EQ(Call(object, member, kind, std::move(arguments)), Status::Ok);
    }
    static void Speak(Object& voice, const std::u16string& text) {
        EXPECT_EQ(Call(voice, u"Speak", InvokeKind::Method, {Variant::Int32(1), Variant::String(text)}), Status::Ok);
    }

    // Reads @p text aloud to its end and returns the words heard, in order.
    static std::vector<std::int32_t> WordsHeard(const std::u16string& text) {
        Ref<Object> voice = New(u"SAPI.SpVoice");
        // Faster than normal to keep the many texts short, yet slow enough for a look every 2 ms
        // to catch each word.
        Put(*voice, u"Rate", Variant::Int32(5));
        Speak(*voice, text);
        std::vector<std::int32_t> heard;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        // The position is read before the state, so a word still reported in the last round is
        // noted before the loop ends. A position is noted only when it changes; a word spoken
        // again after a restart of the engine would show as a step back.
        for (;;) {
            Ref<Object> status = late_bound::Object(*voice, u"Status");
            const std::int32_t position = Number(*status, u"InputWordPosition");
            if (Number(*status, u"InputWordLength") > 0 && (heard.empty() || heard.back() != position))
                heard.push_back(position);
            if (Number(*status, u"RunningState") == 1) return heard;
            if (std::chrono::steady_clock::now() > deadline) {
                // Not an ASSERT, because those return nothing and this function has to return a
                // value. The words heard so far show where the voice got stuck.
                ADD_FAILURE() << "the voice never finished";
                return heard;
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    struct Exported {
        bool closed = false;
        // Starts at -1, which no test expects, so a count that was not read cannot pass for
        // "nothing lost".
        std::int32_t skipped = -1;
        double seconds = 0;
    };
    // Speaks @p text into a file, as an export does, and reads the file back.
    Exported Export(const std::u16string& text) {
        // Each export in a test writes the same path, so the length is read back here, before the
        // next one replaces the file.
        const fs::path file = folder_ / "export.wav";
        Ref<Object> voice = New(u"SAPI.SpVoice");
        Ref<Object> stream = New(u"SAPI.SpFileStream");
        Variant opened;
        EXPECT_EQ(Call(*stream, u"Open", InvokeKind::Method,
                       {Variant::Bool(false), Variant::Int32(3), Variant::String(Utf8ToUtf16(file.string()))}, &opened),
                  Status::Ok);
        Put(*voice, u"AudioOutputStream", Variant::Object(stream), InvokeKind::PropertyPutRef);
        Speak(*voice, text);
        Variant done;
        // Speak has only queued the text. Closing before this wait ends would cut the file short,
        // and the count of lost stretches would not be final.
        EXPECT_EQ(Call(*voice, u"WaitUntilDone", InvokeKind::Method, {Variant::Int32(-1)}, &done), Status::Ok);
        Exported exported;
        exported.skipped = Number(*stream, u"SkippedStretches");
        Variant closed;
        EXPECT_EQ(Call(*stream, u"Close", InvokeKind::Method, {}, &closed), Status::Ok);
        exported.closed = closed.AsBool();
        SF_INFO info{};
        // If the file cannot be opened, seconds stays 0 and the comparison of lengths fails. The
        // header alone gives the length: frames divided by frames per second.
        if (SNDFILE* wave = sf_open(file.c_str(), SFM_READ, &info)) {
            sf_close(wave);
            exported.seconds = static_cast<double>(info.frames) / info.samplerate;
        }
        return exported;
    }

    fs::path folder_;
};

TEST_F(SpeechFaultsTest, ReadingAloudGoesOnAfterTheWordThatBreaksTheEngine) {
    const std::u16string text = u"one two zebra four five";
    // The words start at 0, 4, 8, 14 and 19. Only 8, zebra, is missing, and neither the words
    // before it nor those after it come twice.
    EXPECT_EQ(WordsHeard(text), (std::vector<std::int32_t>{0, 4, 14, 19})) << "all but zebra, in order, once";
}

TEST_F(SpeechFaultsTest, AFileIsWrittenWithoutTheWordThatBreaksTheEngineAndSaysSo) {
    // The same sentence without zebra is the measure: losing just that word should leave about the
    // same length, within 20 percent for the different pauses.
    const Exported without = Export(u"one two four five");
    const Exported with = Export(u"one two zebra four five");
    EXPECT_TRUE(with.closed) << "the file is written all the same";
    EXPECT_EQ(with.skipped, 1);
    EXPECT_EQ(without.skipped, 0);
    EXPECT_NEAR(with.seconds, without.seconds, 0.2 * without.seconds) << "the rest is all there";
}

// Every text the fuzzers kept (some of them break espeak-ng itself) is read
// and written, and the program lives on.
TEST_F(SpeechFaultsTest, EveryKeptFuzzInputIsReadAndWritten) {
    for (const auto& entry : fs::directory_iterator(FUZZ_INPUTS)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // Drops the first byte and keeps the text up to the next zero byte, or to the end if there
        // is none. For the bytes 5 'a' 'b' 0 'c', find gives 3 and substr(1, 2) is "ab". An input
        // must hold at least one byte, since substr(1) throws on an empty string.
        bytes = bytes.substr(1, bytes.find('\0', 1) == std::string::npos ? std::string::npos : bytes.find('\0', 1) - 1);
        const std::u16string text = Utf8ToUtf16(bytes);
        const std::vector<std::int32_t> heard = WordsHeard(text);
        // What is heard may have gaps, as with zebra, so only the order is checked.
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end())) << "words heard in order";
        EXPECT_TRUE(Export(text).closed);
    }
}

}  // namespace
