// Real speech through SDL's disk driver: what a voice plays is recorded in a
// file of raw 22050 Hz 16-bit mono samples, which these tests read back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/automation/registry.h"
#include "platform/platform.h"
#include "platform/speech/voice_catalogue.h"
#include "tests/support/late_bound.h"

using namespace automation;
using namespace std::chrono_literals;
using late_bound::Call;
using late_bound::Number;

namespace {

// Samples per second of the recording, which turns sample counts into seconds: 11025 samples are
// 0.5 s.
constexpr double kRate = 22050.0;
// The tests that interrupt this text wait for offset 14. "This " takes 5 units and "sentence " 9,
// so by then the first two words have been spoken and several seconds are still to come.
const char16_t kLongText[] =
    u"This sentence is long enough to go on speaking for several seconds, so that there is time to pause it, "
    u"to stop it, or to let another voice speak beside it while it is held.";

// The samples of one recording and the measurements the tests take from them. Tests compare
// lengths and loudness, not exact samples, because timing differs a little from run to run.
struct Recording {
    std::vector<std::int16_t> samples;

    // Reads two bytes at a time in the machine's own byte order. An odd last byte fails the read
    // and is dropped, and a file that cannot be opened gives an empty recording, for which
    // SoundSeconds and Rms return 0.
    static Recording Read(const std::filesystem::path& file) {
        Recording recording;
        std::ifstream in(file, std::ios::binary);
        std::int16_t sample;
        while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) recording.samples.push_back(sample);
        return recording;
    }
    // Seconds from the first to the last sample that is not silence.
    double SoundSeconds() const {
        // Anything up to 64 of 32767 counts as silence, so faint residue at the edges does not
        // lengthen the sound. The abs works on an int, so -32768 does not overflow.
        const auto loud = [](std::int16_t s) { return std::abs(s) > 64; };
        const auto first = std::find_if(samples.begin(), samples.end(), loud);
        // Searching backwards gives a reverse iterator whose base() lies one past the sample
        // found. With loud samples at 100 and 200, first is 100 and last.base() is 201, so the
        // distance is 101 samples, both ends included.
        const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
        // Without a loud sample, first is the end and last.base() the beginning, and the distance
        // would be negative.
        if (first == samples.end()) return 0;
        return static_cast<double>(std::distance(first, last.base())) / kRate;
    }
    // Seconds after the last sample that is not silence.
    double TrailingSilenceSeconds() const {
        // The distance from rbegin counts the quiet samples passed before the last loud one. A
        // recording with no loud sample counts as silence throughout.
        const auto last =
            std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return std::abs(s) > 64; });
        return static_cast<double>(std::distance(samples.rbegin(), last)) / kRate;
    }
    // Root mean square, the average loudness. Silent samples count too, so only recordings with a
    // similar share of silence compare well. The sum is a double because the squares of a few loud
    // samples already exceed 32 bits.
    double Rms() const {
        double sum = 0;
        for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    }
    // The longest run of exact zeros strictly inside the sound, in seconds, and where it ends.
    std::pair<double, std::size_t> LongestInnerSilence() const {
        // Exact zero is the test here, unlike the threshold of 64 above: a held device writes
        // zeros, while quiet speech still carries small values.
        const auto loud = [](std::int16_t s) { return s != 0; };
        const std::size_t first = std::find_if(samples.begin(), samples.end(), loud) - samples.begin();
        std::size_t best = 0, bestEnd = 0, run = 0;
        // Starting at the first nonzero sample leaves out the silence before the speech. For 0 0 5
        // 0 0 0 7 the loop starts at index 2, the run reaches 3 at index 5, and bestEnd is 6, the
        // index of the 7. A later run must be longer to replace it, so the first of equal runs is
        // kept.
        for (std::size_t i = first; i < samples.size(); ++i) {
            run = samples[i] == 0 ? run + 1 : 0;
            if (run > best) best = run, bestEnd = i + 1;
        }
        return {static_cast<double>(best) / kRate, bestEnd};
    }
};

// Gives each test a platform that plays into files. A test takes a voice from NewVoice, speaks,
// waits, releases the voice and then reads files_.back(). The release has to come before the
// reading wherever the complete recording is needed, because it closes the device.
class SpeakingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the platform starts, so that the driver name is already there whenever SDL
        // opens its audio.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        ASSERT_EQ(PlatformInitialize(), Status::Ok);
        // Once the first worker has answered, no worker is started while speaking (one does it all), so
        // the environment a test changes for each recording is not read by a worker's start meanwhile.
        speech::InstalledVoices();
    }
    void TearDown() override {
        // The platform goes first, so that nothing still writes to a recording when it is deleted.
        // A name used twice is listed twice; removing a file that is already gone does no harm.
        PlatformUninitialize();
        for (const auto& file : files_) std::filesystem::remove(file);
    }

    // A new voice whose playback is recorded into @p name.
    Ref<Object> NewVoice(const std::string& name) {
        const std::filesystem::path file = std::filesystem::temp_directory_path() / ("tessavo-" + name + ".raw");
        // A file left by an earlier run, or by a voice of the same name, must not be taken for
        // this voice's recording.
        std::filesystem::remove(file);
        files_.push_back(file);
        // The variable belongs to the whole process and is read when a device opens. The file
        // named last therefore serves the next device, and files_.back() is the recording of the
        // newest voice.
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        Ref<Object> voice;
        EXPECT_EQ(CreateObject(u"SAPI.SpVoice", &voice), Status::Ok);
        return voice;
    }
    static Status Speak(Object& voice, std::u16string text) {
        Variant stream;
        // The arguments go last to first: flags, then text. Flag 1 asks for asynchronous speech,
        // so the call returns while the text is still being spoken and a test can act on it
        // meanwhile.
        return Call(voice, u"Speak", InvokeKind::Method, {Variant::Int32(1), Variant::String(std::move(text))},
                    &stream);
    }
    // Returns false when the time runs out first. Tests also use that as a timed delay during
    // which the voice is known to be busy.
    static bool WaitUntilDone(Object& voice, std::int32_t milliseconds) {
        Variant done;
        EXPECT_EQ(Call(voice, u"WaitUntilDone", InvokeKind::Method, {Variant::Int32(milliseconds)}, &done), Status::Ok);
        return done.Type() == VarType::Bool && done.AsBool();
    }
    // 1 means done and 2 means speaking. A paused voice still reports 2, since it has text left.
    static std::int32_t RunningState(Object& voice) {
        return Number(*late_bound::Object(voice, u"Status"), u"RunningState");
    }
    static void Put(Object& voice, const char16_t* name, std::int32_t value) {
        EXPECT_EQ(Call(voice, name, InvokeKind::PropertyPut, {Variant::Int32(value)}), Status::Ok);
    }
    // Speaks @p text to the end on a fresh voice and returns what was heard.
    Recording SpeakAndRecord(const std::string& name, const std::u16string& text, std::int32_t rate = 0,
                             std::int32_t volume = 100) {
        Ref<Object> voice = NewVoice(name);
        // Both are set before Speak, so the whole recording has one rate and one volume.
        Put(*voice, u"Rate", rate);
        Put(*voice, u"Volume", volume);
        EXPECT_EQ(Speak(*voice, text), Status::Ok);
        EXPECT_TRUE(WaitUntilDone(*voice, 30000));
        voice.reset();  // closes the device, which completes the recording
        return Recording::Read(files_.back());
    }

    // Waits until @p voice reports a word at @p position or beyond as heard.
    static void WaitUntilHeard(Object& voice, std::int32_t position = 0) {
        // An idle voice reports position 0 and length 0, which would satisfy the default position
        // at once; the length above 0 shows that a word is really being heard. The deadline's
        // ASSERT leaves only this helper, so the calling test is marked as failed but runs on.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            Ref<Object> status = late_bound::Object(voice, u"Status");
            if (Number(*status, u"InputWordLength") > 0 && Number(*status, u"InputWordPosition") >= position) return;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the voice was not heard";
            std::this_thread::sleep_for(5ms);
        }
    }

    // Speaks @p text on a fresh voice, puts @p member to @p value once the word at @p position is heard, and
    // returns what was heard.
    Recording SpeakChangingOnTheWay(const std::string& name, const std::u16string& text, std::int32_t position,
                                    const char16_t* member, std::int32_t value) {
        Ref<Object> voice = NewVoice(name);
        EXPECT_EQ(Speak(*voice, text), Status::Ok);
        WaitUntilHeard(*voice, position);
        // The change comes from this thread while the text is being spoken, so it takes effect at
        // or soon after the word at the given position, not at an exact sample.
        Put(*voice, member, value);
        EXPECT_TRUE(WaitUntilDone(*voice, 30000));
        voice.reset();
        return Recording::Read(files_.back());
    }

    std::vector<std::filesystem::path> files_;
};

TEST_F(SpeakingTest, ASentenceIsHeardAtItsLengthAndTheVoiceReportsDone) {
    Ref<Object> voice = NewVoice("sentence");
    ASSERT_EQ(Speak(*voice, u"The quick brown fox jumps over the lazy dog."), Status::Ok);
    // Reading the state right after Speak works only because nine words take far longer than the
    // call itself.
    EXPECT_EQ(RunningState(*voice), 2) << "Speak returns at once while the voice speaks";
    EXPECT_TRUE(WaitUntilDone(*voice, 30000));
    EXPECT_EQ(RunningState(*voice), 1);
    voice.reset();
    const Recording recording = Recording::Read(files_.back());
    EXPECT_GT(recording.SoundSeconds(), 1.5);
    EXPECT_LT(recording.SoundSeconds(), 4.5);
    EXPECT_GT(recording.Rms(), 500) << "speech, not noise";
    // Everything beyond the sound, before and after it together, must stay under one second.
    EXPECT_LT(recording.samples.size() / kRate, recording.SoundSeconds() + 1.0) << "nothing much beyond the speech";
}

TEST_F(SpeakingTest, RateAndVolumeReachTheSpeech) {
    const std::u16string text = u"Rate and volume change how this sounds.";
    const Recording normal = SpeakAndRecord("normal", text);
    const Recording fast = SpeakAndRecord("fast", text, 10);
    const Recording quiet = SpeakAndRecord("quiet", text, 0, 20);
    // A third of the normal time would be a factor of 0.33. The limit of 0.6 leaves room for
    // pauses that do not shrink with the rate, but fails if the rate is ignored.
    EXPECT_LT(fast.SoundSeconds(), normal.SoundSeconds() * 0.6) << "rate 10 is about three times as fast";
    // Amplitude follows the volume in a straight line, so 20 of 100 gives 0.2. Ratios from 0.12 to
    // 0.28 pass, because the silent parts weigh differently in each recording.
    EXPECT_NEAR(quiet.Rms() / normal.Rms(), 0.2, 0.08) << "volume 20 is a fifth of the amplitude";
}

TEST_F(SpeakingTest, RateAndVolumeChangedWhileSpeakingAreHeardAtOnce) {
    const std::u16string text = u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen.";
    const Recording unchanged = SpeakAndRecord("unchanged", text);

    // Three words as before, then the other eleven three times as fast, with no gap where the rate changed.
    const Recording sped = SpeakChangingOnTheWay("faster", text, 8, u"Rate", 10);
    // With 3 of 14 words at normal speed and 11 at triple speed, about 3/14 + 11/42 = 0.48 of the
    // time is expected. A change that waited for the next text would give 1.0.
    EXPECT_LT(sped.SoundSeconds(), unchanged.SoundSeconds() * 0.75);
    EXPECT_LT(sped.LongestInnerSilence().first, unchanged.LongestInnerSilence().first + 0.1);

    const Recording quiet = SpeakChangingOnTheWay("quieter", text, 8, u"Volume", 10);
    // The first 20000 samples are about 0.9 s, taken as the part before the change; the last 40000
    // are about 1.8 s, well after it. The recording must hold at least 40000 samples for these
    // ranges to exist.
    Recording start, end;
    start.samples.assign(quiet.samples.begin(), quiet.samples.begin() + 20000);
    end.samples.assign(quiet.samples.end() - 40000, quiet.samples.end());
    EXPECT_LT(end.Rms(), start.Rms() * 0.3) << "the end is spoken at a tenth of the volume";
}

// The volume is a gain on what is played: dragged to and fro while speaking,
// it neither restarts the speech nor stretches it.
TEST_F(SpeakingTest, VolumeDraggedWhileSpeakingRestartsNothing) {
    const std::u16string text = u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen.";
    const Recording steady = SpeakAndRecord("steady", text);
    Ref<Object> voice = NewVoice("dragged");
    ASSERT_EQ(Speak(*voice, text), Status::Ok);
    WaitUntilHeard(*voice);
    int changes = 0;
    // For at most a minute: speech restarted by each change would never end.
    for (int volume = 100; !WaitUntilDone(*voice, 20) && changes < 3000; ++changes) {
        // Starting at 100, the values put are 70, 100, 70 and so on, so every put is a real
        // change.
        volume = volume == 100 ? 70 : 100;
        Put(*voice, u"Volume", volume);
    }
    EXPECT_TRUE(WaitUntilDone(*voice, 30000));
    voice.reset();
    const Recording dragged = Recording::Read(files_.back());
    // Guards the test itself: with only a few changes, the comparisons below would prove little.
    EXPECT_GT(changes, 20);
    // Two percent of a recording of some seconds is a fraction of a word, so even one word spoken
    // again would show.
    EXPECT_NEAR(dragged.SoundSeconds(), steady.SoundSeconds(), steady.SoundSeconds() * 0.02);
    EXPECT_LT(dragged.LongestInnerSilence().first, steady.LongestInnerSilence().first + 0.05);
}

TEST_F(SpeakingTest, APauseHoldsSilenceAndResumeGoesOnFromTheSameSample) {
    Ref<Object> voice = NewVoice("pause");
    ASSERT_EQ(Speak(*voice, kLongText), Status::Ok);
    WaitUntilHeard(*voice, 14);  // "sentence"
    EXPECT_EQ(Call(*voice, u"Pause", InvokeKind::Method), Status::Ok);
    // This wait is meant to run out: its 1500 ms are the length of the pause, which is why the
    // silence is later expected between 1.4 and 2.0 s.
    EXPECT_FALSE(WaitUntilDone(*voice, 1500)) << "a paused voice is not done";
    EXPECT_EQ(RunningState(*voice), 2);
    EXPECT_EQ(Call(*voice, u"Resume", InvokeKind::Method), Status::Ok);
    EXPECT_TRUE(WaitUntilDone(*voice, 30000));
    voice.reset();
    const Recording recording = Recording::Read(files_.back());
    const auto [silence, end] = recording.LongestInnerSilence();
    EXPECT_GT(silence, 1.4) << "the pause is held as silence, on a device that stays open";
    EXPECT_LT(silence, 2.0);
    // end is the index of the first sample after the pause. Loud samples are counted from there,
    // and more than kRate of them make over a second of sound, so the speech really went on.
    EXPECT_GT(std::count_if(recording.samples.begin() + end, recording.samples.end(),
                            [](std::int16_t s) { return std::abs(s) > 64; }),
              kRate)
        << "more than a second of speech after the pause";
}

TEST_F(SpeakingTest, ADeviceWithNothingLeftToPlayIsClosedAndOpensAgainForTheNextText) {
    Ref<Object> voice = NewVoice("idle");
    ASSERT_EQ(Speak(*voice, u"Hello there."), Status::Ok);
    EXPECT_TRUE(WaitUntilDone(*voice, 10000));
    // A closed device writes no more: the recording stops growing.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    // The device counts as closed once two sizes taken 300 ms apart are equal; an open one would
    // have written silence in between. The size is remembered on every round, since the end of the
    // speech may still be arriving.
    for (auto size = std::filesystem::file_size(files_.back());;) {
        std::this_thread::sleep_for(300ms);
        const auto now = std::filesystem::file_size(files_.back());
        if (now == size) break;
        size = now;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the device is still open";
    }
    EXPECT_LT(Recording::Read(files_.back()).TrailingSilenceSeconds(), 1.0) << "closed within a second of the end";

    ASSERT_EQ(Speak(*voice, u"Hello again."), Status::Ok);
    EXPECT_TRUE(WaitUntilDone(*voice, 10000));
    voice.reset();
    EXPECT_GT(Recording::Read(files_.back()).SoundSeconds(), 0.3) << "the reopened device is heard";
}

TEST_F(SpeakingTest, ReleasingTheVoiceFallsSilentAtOnce) {
    Ref<Object> voice = NewVoice("stop");
    ASSERT_EQ(Speak(*voice, kLongText), Status::Ok);
    WaitUntilHeard(*voice, 14);  // "sentence"
    voice.reset();
    // Taken right after the release. If reset() returned before the device stopped, the file would
    // grow during the 300 ms and the sizes would differ.
    const auto heard = std::filesystem::file_size(files_.back());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(std::filesystem::file_size(files_.back()), heard) << "nothing is played after the release";
    EXPECT_LT(Recording::Read(files_.back()).SoundSeconds(), 2.0) << "the long text was cut short";
}

TEST_F(SpeakingTest, WordPositionsFollowTheWordsBeingHeard) {
    struct Row {
        std::u16string text;
        std::vector<std::pair<std::int32_t, std::int32_t>> words;  // position, length in UTF-16 code units
    } table[] = {
        {u"one two three four five", {{0, 3}, {4, 3}, {8, 5}, {14, 4}, {19, 4}}},
        {u"\U0001F600 hello w\u00F6rld", {{3, 5}, {9, 5}}},  // a surrogate pair counts as two units
    };
    for (const Row& row : table) {
        Ref<Object> voice = NewVoice("words");
        // Slow speech keeps each word current for much longer than the 5 ms between two looks, so
        // no word is missed.
        Put(*voice, u"Rate", -5);
        ASSERT_EQ(Speak(*voice, row.text), Status::Ok);
        std::vector<std::pair<std::int32_t, std::int32_t>> seen;
        while (RunningState(*voice) != 1) {
            Ref<Object> status = late_bound::Object(*voice, u"Status");
            const std::pair word{Number(*status, u"InputWordPosition"), Number(*status, u"InputWordLength")};
            // A word is noted once, when it differs from the one seen last; a length of 0 means no
            // word is being heard. In the second row the emoji fills units 0 and 1 and the blank
            // unit 2, so "hello" is {3, 5} and the next word {9, 5}.
            if (word.second > 0 && (seen.empty() || seen.back() != word)) seen.push_back(word);
            std::this_thread::sleep_for(5ms);
        }
        // Every expected word, in order; others (a symbol read aloud) may come between.
        auto next = seen.begin();
        // Each search starts where the last one ended, so a word heard too early is not found. It
        // may start on the match itself, because the words of a row all differ.
        for (const auto& word : row.words) {
            next = std::find(next, seen.end(), word);
            ASSERT_NE(next, seen.end()) << "word at " << word.first << " not heard in order";
        }
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "positions never go back";
    }
}

TEST_F(SpeakingTest, APausedVoiceHoldsUpNoOtherVoice) {
    Ref<Object> held = NewVoice("held");
    ASSERT_EQ(Speak(*held, std::u16string(40, u' ') + kLongText + kLongText + kLongText), Status::Ok);
    // The pause comes straight after Speak, without waiting for a word, so the voice is held with
    // nearly all of a long text still ahead. The other voice must then finish within 10 s, which
    // it could not do if it had to wait its turn behind the held one.
    EXPECT_EQ(Call(*held, u"Pause", InvokeKind::Method), Status::Ok);
    Ref<Object> other = NewVoice("other");
    ASSERT_EQ(Speak(*other, u"I can still speak."), Status::Ok);
    EXPECT_TRUE(WaitUntilDone(*other, 10000));
    EXPECT_EQ(RunningState(*held), 2);
}

TEST_F(SpeakingTest, ReleasingAVoiceInTheMiddleOfAHugeTextFreesTheSynthesizer) {
    std::u16string huge;
    while (huge.size() < 2'000'000) huge += kLongText;
    Ref<Object> first = NewVoice("huge");
    ASSERT_EQ(Speak(*first, std::move(huge)), Status::Ok);
    // Waiting for the first word makes sure the release hits a text whose synthesis has begun, not
    // one still in the queue.
    WaitUntilHeard(*first);
    first.reset();
    Ref<Object> second = NewVoice("after-huge");
    ASSERT_EQ(Speak(*second, u"Next."), Status::Ok);
    // Two million units would take hours to read, so "Next." is done within 10 s only if the rest
    // of the huge text was dropped.
    EXPECT_TRUE(WaitUntilDone(*second, 10000));
}

TEST_F(SpeakingTest, TextsQueueUpAndEmptyOrOddTextsAreSpokenToTheirEnd) {
    Ref<Object> voice = NewVoice("queue");
    // The length 9 is given for "zero\0byte" because a string built from the bare literal would
    // stop at the zero. Control characters, an escape sequence and replacement characters follow,
    // and "Last." shows that the queue gets past them.
    const std::u16string texts[] = {
        u"", u"First.", std::u16string(u"zero\0byte", 9), u"\x01\x02\x1b[31m bell\a", u"\uFFFD\uFFFD", u"Last."};
    // All six are queued before the first wait, so one WaitUntilDone covers the whole queue.
    for (const auto& text : texts) ASSERT_EQ(Speak(*voice, text), Status::Ok);
    EXPECT_TRUE(WaitUntilDone(*voice, 30000));
    EXPECT_EQ(RunningState(*voice), 1);
}

// Run by CTest with SDL_AUDIODRIVER naming no driver at all.
TEST(NoSoundOutputTest, SpeakFailsAndTheVoiceIsDone) {
    // Uses no fixture, because SpeakingTest would set the driver to disk. The platform must start
    // even without sound output; only Speak fails.
    ASSERT_EQ(PlatformInitialize(), Status::Ok);
    Ref<Object> voice;
    ASSERT_EQ(CreateObject(u"SAPI.SpVoice", &voice), Status::Ok);
    Variant stream;
    EXPECT_EQ(Call(*voice, u"Speak", InvokeKind::Method, {Variant::Int32(1), Variant::String(u"Hello.")}, &stream),
              Status::MemberFailed);
    EXPECT_EQ(Number(*late_bound::Object(*voice, u"Status"), u"RunningState"), 1);
    Variant done;
    // A timeout of -1 means no limit, so a refused text left in the queue would hang the test
    // here.
    EXPECT_EQ(Call(*voice, u"WaitUntilDone", InvokeKind::Method, {Variant::Int32(-1)}, &done), Status::Ok);
    EXPECT_TRUE(done.AsBool()) << "nothing ever waits for ever";
    voice.reset();
    PlatformUninitialize();
}

}  // namespace
