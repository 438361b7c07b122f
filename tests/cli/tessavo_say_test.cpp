// tessavo-say run as a process, as a user runs it, its files read back with libsndfile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/automation/utf.h"
#include "platform/text/characters.h"
#include "tests/support/file_bytes.h"
#include "tests/support/media_probe.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/worker_folder.h"
#include "tests/support/zip_maker.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

using Outcome = ProgramRun;

// Runs tessavo-say with @p arguments, @p input on its standard input and @p variables added to its environment.
Outcome Say(const std::vector<std::string>& arguments, const std::string& input = "",
            const std::vector<std::string>& variables = {}) {
    std::vector<std::string> all{TESSAVO_SAY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram(all, input, variables);
}

struct Sound {
    int format = 0, rate = 0, channels = 0;
    double seconds = 0;
};

Sound Read(const fs::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) return {};
    sf_close(sound);
    return {info.format, info.samplerate, info.channels, static_cast<double>(info.frames) / info.samplerate};
}

// What became of a tessavo-say interrupted by a signal.
struct Interrupted {
    int status = 0;                                // as waitpid gives it
    std::chrono::steady_clock::duration ending{};  // from the signal to the end
};

// Runs tessavo-say with @p arguments and @p variables added to its environment, waits (a minute at most)
// until @p ready holds, then sends it @p signal.
Interrupted InterruptWhen(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                          const std::function<bool()>& ready, int signal) {
    std::vector<std::string> all{TESSAVO_SAY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> added = variables;  // ahead of the inherited ones, so they win
    std::vector<char*> envp;
    for (auto& v : added) envp.push_back(v.data());
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return {-1, {}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, signal);
    Interrupted outcome;
    waitpid(pid, &outcome.status, 0);
    outcome.ending = std::chrono::steady_clock::now() - sent;
    return outcome;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class TessavoSayTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tessavo-say-" + std::to_string(getpid()));
        fs::create_directories(folder);
        Write("story.txt",
              "The ship left the harbour at dawn. Nobody on board knew where it was going. "
              "The captain kept the map to herself, and the crew did not ask.");
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
    std::string File(const std::string& name) const { return (folder / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

// Every kind of file, read back: its kind (WAV as the window writes it: the
// plain PCM header), rate and channels, and the length
// of the same speech in the plain WAV file (compressed kinds pad a little).
TEST_F(TessavoSayTest, EachKindOfFileHoldsTheSpeech) {
    const Outcome reference = Say({File("story.txt"), "-o", File("story.wav")});
    ASSERT_EQ(reference.status, 0) << reference.err;
    EXPECT_EQ(reference.err, "") << "no progress line through a pipe";
    const Sound wave = Read(folder / "story.wav");
    EXPECT_EQ(wave.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(wave.rate, 22050);
    EXPECT_GT(wave.seconds, 5);
    const struct {
        std::vector<std::string> options;
        const char* file;
        int format, rate, channels;
    } table[] = {
        {{"--format", "48kHZ 16 Bit Stereo"}, "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2},
        {{"--sample-rate", "8000", "--bits", "8"}, "b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},
        {{}, "c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1},
        {{"--channels", "2"}, "d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2},
        {{}, "e.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1},
        {{"--sample-rate", "44100"}, "f.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1},
    };
    for (const auto& row : table) {
        std::vector<std::string> arguments{File("story.txt"), "-o", File(row.file)};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const Outcome run = Say(arguments);
        ASSERT_EQ(run.status, 0) << row.file << ": " << run.err;
        const Sound sound = Read(folder / row.file);
        EXPECT_EQ(sound.format, row.format) << row.file;
        EXPECT_EQ(sound.rate, row.rate) << row.file;
        EXPECT_EQ(sound.channels, row.channels) << row.file;
        EXPECT_NEAR(sound.seconds, wave.seconds, 0.08) << row.file;
    }
}

// -o - writes the sound to standard output, for a pipe: a WAV stream (its header leaves the length open,
// as sox writes it) or the kind --type names; the same speech as in a file.
TEST_F(TessavoSayTest, StandardOutputCarriesTheSoundIntoAPipe) {
    ASSERT_EQ(Say({File("story.txt"), "-o", File("story.wav")}).status, 0);
    const double seconds = Read(folder / "story.wav").seconds;
    const struct {
        std::vector<std::string> options;
        const char* copy;
        int format;
        double slack;
    } table[] = {
        {{}, "piped.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.01},
        {{"--type", "flac", "--bits", "8"}, "piped.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, 0.01},
        {{"--type", "ogg"}, "piped.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.08},
    };
    for (const auto& row : table) {
        std::vector<std::string> arguments{File("story.txt"), "-o", "-"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const Outcome run = Say(arguments);
        ASSERT_EQ(run.status, 0) << row.copy << ": " << run.err;
        Write(row.copy, run.out);
        SF_INFO info{};
        SNDFILE* sound = sf_open(File(row.copy).c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << row.copy;
        std::vector<short> block(4096);
        sf_count_t frames = 0;
        for (sf_count_t read; (read = sf_readf_short(sound, block.data(), 4096)) > 0;) frames += read;
        sf_close(sound);
        EXPECT_EQ(info.format, row.format) << row.copy;
        EXPECT_NEAR(static_cast<double>(frames) / info.samplerate, seconds, row.slack) << row.copy;
    }
    EXPECT_EQ(Say({File("story.txt"), "-o", "-"}).out.substr(0, 8), std::string("RIFF\x24\xf0\xff\x7f", 8))
        << "the length left open";
}

// Standard input, alone or among files, and several files one after another.
TEST_F(TessavoSayTest, StandardInputAndSeveralFilesAreSpokenInOrder) {
    const std::string story =
        "The ship left the harbour at dawn. Nobody on board knew where it was going. "
        "The captain kept the map to herself, and the crew did not ask.";
    ASSERT_EQ(Say({"-o", File("piped.wav")}, story).status, 0);
    ASSERT_EQ(Say({"-", "-o", File("dash.wav")}, story).status, 0);
    ASSERT_EQ(Say({File("story.txt"), "-o", File("file.wav")}).status, 0);
    EXPECT_NEAR(Read(folder / "piped.wav").seconds, Read(folder / "file.wav").seconds, 0.01);
    EXPECT_NEAR(Read(folder / "dash.wav").seconds, Read(folder / "file.wav").seconds, 0.01);

    Write("end.txt", "And so the story ends.");
    ASSERT_EQ(Say({"-o", File("end.wav"), File("end.txt")}).status, 0);
    ASSERT_EQ(Say({File("story.txt"), "-", File("end.txt"), "-o", File("all.wav")}, "In between.").status, 0);
    ASSERT_EQ(Say({"-o", File("between.wav")}, "In between.").status, 0);
    const double parts =
        Read(folder / "file.wav").seconds + Read(folder / "between.wav").seconds + Read(folder / "end.wav").seconds;
    // The joins add a pause each; a text missing or spoken twice would be a second or more.
    EXPECT_NEAR(Read(folder / "all.wav").seconds, parts, 1.0) << "all three, once each";
}

// UTF-16 with a mark, GB18030 under a Chinese locale, GBK under an English
// one (found by the detector): the same speech as the UTF-8 text. Bytes that
// decode to nothing are an error with their offset.
TEST_F(TessavoSayTest, EncodingsAreDecodedExactlyOrRefused) {
    const std::string chinese =
        "\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0\x94\xE5\xBE\x88\xE5\xA5\xBD\xE3\x80\x82";  // 今天天气很好。
    Write("utf8.txt", chinese);
    Write("gb.txt", "\xBD\xF1\xCC\xEC\xCC\xEC\xC6\xF8\xBA\xDC\xBA\xC3\xA1\xA3");
    Write("utf16.txt", std::string("\xFF\xFE\xCA\x4E\x29\x59\x29\x59\x14\x6C\x88\x5F\x7D\x59\x02\x30", 16));
    Write("broken.txt", "\xBD\xF1\xCC\xFF\xFF");
    const std::vector<std::string> chineseUser{"LANG=zh_CN.UTF-8", "LC_ALL=", "LC_CTYPE="};
    const std::vector<std::string> englishUser{"LANG=en_US.UTF-8", "LC_ALL=", "LC_CTYPE="};
    ASSERT_EQ(Say({File("utf8.txt"), "--voice", "zh", "-o", File("utf8.wav")}, "", chineseUser).status, 0);
    ASSERT_EQ(Say({File("gb.txt"), "--voice", "zh", "-o", File("gb.wav")}, "", chineseUser).status, 0);
    ASSERT_EQ(Say({File("gb.txt"), "--voice", "zh", "-o", File("detected.wav")}, "", englishUser).status, 0);
    ASSERT_EQ(Say({File("utf16.txt"), "--voice", "zh", "-o", File("utf16.wav")}).status, 0);
    ASSERT_EQ(Say({File("gb.txt"), "--encoding", "GB18030", "--voice", "zh", "-o", File("named.wav")}).status, 0);
    const double seconds = Read(folder / "utf8.wav").seconds;
    EXPECT_GT(seconds, 1);
    for (const char* same : {"gb.wav", "detected.wav", "utf16.wav", "named.wav"})
        EXPECT_NEAR(Read(folder / same).seconds, seconds, 0.01) << same;

    const Outcome broken = Say({File("broken.txt"), "-o", File("broken.wav")}, "", chineseUser);
    EXPECT_EQ(broken.status, 3);
    EXPECT_EQ(broken.err,
              "tessavo-say: " + File("broken.txt") + "：第 2 字节处不是有效的 GB18030；请用 --encoding 指明其编码\n")
        << "in the Chinese user's own language";
    const Outcome english = Say({File("broken.txt"), "-o", File("english.wav")}, "", englishUser);
    EXPECT_EQ(english.status, 3);
    EXPECT_EQ(english.err, "tessavo-say: " + File("broken.txt") +
                               ": not valid UTF-8 at byte 0; name its encoding with --encoding\n");
    EXPECT_FALSE(fs::exists(folder / "broken.wav"));
    EXPECT_FALSE(fs::exists(folder / "english.wav"));
}

// Slower than espeak-ng speaks by itself: -10 is a third as fast as 0, -5 about 1/1.7.
TEST_F(TessavoSayTest, SlowRatesLastAsLongAsTheyShould) {
    for (const char* rate : {"0", "-5", "-10"})
        ASSERT_EQ(Say({File("story.txt"), "--rate", rate, "-o", File(std::string("rate") + rate + ".wav")}).status, 0);
    const double normal = Read(folder / "rate0.wav").seconds;
    EXPECT_NEAR(Read(folder / "rate-5.wav").seconds / normal, 1.73, 0.15);
    EXPECT_NEAR(Read(folder / "rate-10.wav").seconds / normal, 3.0, 0.3);
}

TEST_F(TessavoSayTest, ChaptersAddUpToTheWhole) {
    std::string book;
    for (int i = 0; i < 12; ++i) book += "The ship left the harbour at dawn, and nobody knew where it was going. ";
    Write("book.txt", book);
    ASSERT_EQ(Say({File("book.txt"), "-o", File("whole.wav")}).status, 0);
    const Outcome run = Say({File("book.txt"), "-o", File("book.mp3"), "--split-minutes", "0.1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const double whole = Read(folder / "whole.wav").seconds;
    double sum = 0;
    int chapters = 0;
    for (int i = 1; fs::exists(folder / ("book-00" + std::to_string(i) + ".mp3")); ++i, ++chapters) {
        const double seconds = Read(folder / ("book-00" + std::to_string(i) + ".mp3")).seconds;
        sum += seconds;
        const bool last = !fs::exists(folder / ("book-00" + std::to_string(i + 1) + ".mp3"));
        if (!last) {  // at least the length asked for, and cut at the next sentence's start
            EXPECT_GE(seconds, 5.9) << i;
            EXPECT_LE(seconds, 12) << i;
        }
    }
    EXPECT_GE(chapters, 3);
    EXPECT_NEAR(sum, whole, 0.05 * chapters);
    EXPECT_FALSE(fs::exists(folder / "book.mp3"));
}

// A subtitle cue as read back from any of the three formats: milliseconds into the speech, and its text.
struct Cue {
    double start = 0, end = 0;
    std::string text;
};

// The cues of a .srt, .vtt or .lrc file; an LRC line ends where the next begins, its last line (empty) ends all.
std::vector<Cue> ReadCues(const fs::path& file) {
    std::ifstream in(file);
    std::vector<Cue> cues;
    std::string line;
    const bool lyrics = file.extension() == ".lrc";
    const auto seconds = [](int h, int m, int s, int ms) { return h * 3600.0 + m * 60.0 + s + ms / 1000.0; };
    while (std::getline(in, line)) {
        int h, m, s, ms, h2, m2, s2, ms2, hundredths;
        char text[4096] = "";
        if (lyrics && std::sscanf(line.c_str(), "[%d:%d.%d]%4095[^\n]", &m, &s, &hundredths, text) >= 3) {
            if (!cues.empty()) cues.back().end = seconds(0, m, s, hundredths * 10);
            if (*text) cues.push_back({seconds(0, m, s, hundredths * 10), 0, text});
        } else if (std::sscanf(line.c_str(), "%d:%d:%d%*[,.]%d --> %d:%d:%d%*[,.]%d", &h, &m, &s, &ms, &h2, &m2, &s2,
                               &ms2) == 8) {
            Cue cue{seconds(h, m, s, ms), seconds(h2, m2, s2, ms2), ""};
            std::getline(in, cue.text);
            cues.push_back(cue);
        }
    }
    return cues;
}

// How loud the speech in @p file is from @p from to @p to seconds: the mean of the samples' magnitudes.
double Loudness(const fs::path& file, double from, double to) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) return -1;
    const auto first = static_cast<sf_count_t>(std::max(from, 0.0) * info.samplerate);
    std::vector<short> samples(static_cast<std::size_t>(std::max(to - from, 0.0) * info.samplerate));
    sf_seek(sound, first, SEEK_SET);
    samples.resize(
        static_cast<std::size_t>(sf_read_short(sound, samples.data(), static_cast<sf_count_t>(samples.size()))));
    sf_close(sound);
    double sum = 0;
    for (const short sample : samples) sum += std::abs(sample);
    return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
}

// Subtitles follow the speech: a cue per sentence (a wrapped line is no sentence end; a Chinese one is joined
// without a space; quotation marks go with their sentence), in order and inside the audio, each beginning in the pause
// before its sentence's first word and followed by its sound; the last ends with the speech. With chapters the times
// run on through them.
TEST_F(TessavoSayTest, SubtitlesFollowTheSpeechSentenceBySentence) {
    Write("mixed.txt",
          "第一章\n\n今天是2024年3月5日，天气很好。我们去公园散步，\n看见了很多花。你喜欢花吗？\n\n"
          "The ship left the harbour at dawn and sailed out past the lighthouse\nbefore the sun was up. Nobody knew "
          "where it was going!\n");
    const std::vector<std::string> sentences = {
        "第一章",
        "今天是2024年3月5日，天气很好。",
        "我们去公园散步，看见了很多花。",
        "你喜欢花吗？",
        "The ship left the harbour at dawn and sailed out past the lighthouse before the sun was up.",
        "Nobody knew where it was going!"};
    for (const char* kind : {"srt", "vtt", "lrc"}) {
        SCOPED_TRACE(kind);
        const fs::path subtitles = folder / (std::string("mixed.") + kind);
        const Outcome run = Say({File("mixed.txt"), "-o", File("mixed.wav"), "--subtitles", subtitles.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const double length = Read(folder / "mixed.wav").seconds;
        const std::vector<Cue> cues = ReadCues(subtitles);
        ASSERT_EQ(cues.size(), sentences.size());
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].text, sentences[i]) << i;
            EXPECT_LT(cues[i].start, cues[i].end) << i;
            if (i > 0) {
                EXPECT_NEAR(cues[i].start, cues[i - 1].end, 0.001) << i;
                EXPECT_LT(Loudness(folder / "mixed.wav", cues[i].start - 0.02, cues[i].start + 0.02), 100)
                    << i << ": the cue begins inside the pause before its sentence";
            }
            bool sounds = false;
            for (double after = 0; after < 0.4 && !sounds; after += 0.05)
                sounds = Loudness(folder / "mixed.wav", cues[i].start + after, cues[i].start + after + 0.2) > 1000;
            EXPECT_TRUE(sounds) << i << ": and its sound follows";
        }
        EXPECT_LE(cues.front().start, 0.05);
        EXPECT_NEAR(cues.back().end, length, 0.011);
    }
    EXPECT_EQ(FileBytes(folder / "mixed.vtt").rfind("WEBVTT\n\n", 0), 0u);
    EXPECT_EQ(FileBytes(folder / "mixed.srt").rfind("1\n00:00:00,000 --> ", 0), 0u);

    // Parts of a few seconds each have subtitles of their own, timed from the part's start, titled "Part N".
    const std::vector<std::string> told = {"The ship left the harbour at dawn.", "Nobody knew where it was going!",
                                           "The captain kept the map to herself.", "The crew did not ask.",
                                           "By noon the land was gone."};
    std::string story;
    for (const std::string& sentence : told) story += sentence + " ";
    Write("told.txt", story);
    const Outcome run =
        Say({File("told.txt"), "-o", File("part.mp3"), "--split-minutes", "0.05", "--subtitles", File("parts.srt")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> heard;
    int parts = 0;
    for (int i = 1; fs::exists(folder / ("part-00" + std::to_string(i) + ".mp3")); ++i, ++parts) {
        const std::string number = "00" + std::to_string(i);
        const std::vector<Cue> partCues = ReadCues(folder / ("parts-" + number + ".srt"));
        ASSERT_FALSE(partCues.empty()) << number;
        EXPECT_LE(partCues.front().start, 0.05) << number;
        const fs::path part = folder / ("part-" + number + ".mp3");
        // The part's sound, give or take the encoder's last frame.
        EXPECT_NEAR(partCues.back().end, static_cast<double>(DecodedFrames(part, 1)) / 22050, 0.05) << number;
        auto facts = ProbeMedia(part);
        EXPECT_EQ(TagOf(facts, "title"), "Part " + std::to_string(i));
        for (const Cue& cue : partCues) heard.push_back(cue.text);
    }
    EXPECT_GT(parts, 1);
    EXPECT_EQ(heard, told) << "every sentence once, in order";
    // Parts of a text's chapter are titled after it.
    Write("chapter.txt", "Chapter 1\n\n" + story);
    ASSERT_EQ(Say({File("chapter.txt"), "-o", File("chapter.mp3"), "--split-minutes", "0.05"}).status, 0);
    ASSERT_TRUE(fs::exists(folder / "chapter-002.mp3"));
    for (const char* part : {"chapter-001.mp3", "chapter-002.mp3"})
        EXPECT_EQ(TagOf(ProbeMedia(folder / part), "title"), "Chapter 1") << part;

    // A sentence's closing quotation mark ends it with it, and an opening one or a book title's mark begins the
    // next sentence's cue, typewriter's quotation marks too; a title's full stop ends no sentence.
    const struct {
        const char* voice;
        const char* text;
        std::vector<std::string> cues;
    } quotes[] = {
        {"zh",
         "“我们出发吧。”他说。她说：“好的。”《红楼梦》很长。",
         {"“我们出发吧。”", "他说。", "她说：“好的。”", "《红楼梦》很长。"}},
        {"en",
         "She held a lamp. \"Come in,\" she said. \"The door is open.\" Mrs. Patel smiled.",
         {"She held a lamp.", "\"Come in,\" she said.", "\"The door is open.\"", "Mrs. Patel smiled."}},
    };
    for (const auto& row : quotes) {
        ASSERT_EQ(
            Say({"-t", row.text, "--voice", row.voice, "-o", File("quoted.wav"), "--subtitles", File("quoted.srt")})
                .status,
            0);
        std::vector<std::string> quoted;
        for (const Cue& cue : ReadCues(folder / "quoted.srt")) quoted.push_back(cue.text);
        EXPECT_EQ(quoted, row.cues);
    }
}

// An HTML document, known by its name or its first bytes, is spoken as a reader sees it, in the voice of
// its language; --from text reads its markup instead, --from html takes any name.
TEST_F(TessavoSayTest, HtmlDocumentsAreSpokenAsAReaderSeesThem) {
    const std::string html =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>书</title>"
        "<script>var hidden = 1;</script></head><body><h1>第一章</h1>"
        "<p>今天是2024年3月5日，<em>天气</em>很好。我用iPhone\n打电话。</p></body></html>\n";
    const std::string seen = "第一章\n\n今天是2024年3月5日，天气很好。我用iPhone 打电话。\n";
    for (const char* name : {"book.html", "book.XHTML", "book"}) {
        Write(name, html);
        const Outcome run = Say({File(name), "--text-only"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, seen) << name;
    }
    EXPECT_EQ(Say({File("book.html"), "--text-only", "--from", "text"}).out, html + "\n");
    Write("book.txt", html);
    EXPECT_EQ(Say({File("book.txt"), "--text-only", "--from", "html"}).out, seen);

    // Markdown by its name, in the encoding a Chinese Windows editor saves (GB18030: 第一章 and 你好。).
    Write("notes.md", "# \xb5\xda\xd2\xbb\xd5\xc2\n\n*\xc4\xe3\xba\xc3*\xa1\xa3\n");
    const Outcome markdown = Say({File("notes.md"), "--text-only"}, "", {"LANG=zh_CN.UTF-8"});
    EXPECT_EQ(markdown.status, 0) << markdown.err;
    EXPECT_EQ(markdown.out, "第一章\n\n你好。\n");
    Write("notes.txt", "# Title\n\nSome *text*.\n");
    EXPECT_EQ(Say({File("notes.txt"), "--text-only", "--from", "markdown"}).out, "Title\n\nSome text.\n");

    // Pictures are read by their alternative text only when asked.
    Write("cat.md", "The ![grey cat](cat.png) sleeps.\n");
    EXPECT_EQ(Say({File("cat.md"), "--text-only"}).out, "The sleeps.\n");
    EXPECT_EQ(Say({File("cat.md"), "--text-only", "--alt-text"}).out, "The grey cat sleeps.\n");

    const Outcome document = Say({File("book.html"), "--phonemes"});
    const Outcome chinese = Say({"-t", seen, "--phonemes", "--voice", "zh"});
    ASSERT_EQ(document.status, 0) << document.err;
    EXPECT_EQ(document.out, chinese.out) << "the document's language chose the voice";
    EXPECT_NE(document.out, Say({"-t", seen, "--phonemes", "--voice", "en-us"}).out);
}

// An EPUB book made by pandoc becomes a file per part of the book, each beginning with its chapter's
// heading: the subtitles of the whole, whose times run on through the files, show each heading where
// its file begins.
TEST_F(TessavoSayTest, AnEpubBookBecomesAFilePerChapter) {
    Write("book.md",
          "---\ntitle: The Voyage\nauthor: A. Writer\nlang: en-GB\n---\n\n"
          "# Chapter One\n\nThe ship left the harbour at dawn.\n\n"
          "# Chapter Two\n\nNobody on board knew where it was going.\n");
    const ProgramRun pandoc = RunProgram({"pandoc", File("book.md"), "-o", File("book.epub")});
    ASSERT_EQ(pandoc.status, 0) << pandoc.err;
    const Outcome run =
        Say({File("book.epub"), "-o", File("voyage.wav"), "--split-chapters", "--subtitles", File("voyage.srt")});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(folder / "voyage-003.wav"));
    EXPECT_FALSE(fs::exists(folder / "voyage-004.wav")) << "the title page and two chapters";
    double length = 0;
    for (int i = 1; i <= 3; ++i) length += Read(folder / ("voyage-00" + std::to_string(i) + ".wav")).seconds;
    ASSERT_EQ(Say({File("book.epub"), "-o", File("whole.wav")}).status, 0);
    EXPECT_NEAR(length, Read(folder / "whole.wav").seconds, 0.05);
    // Each chapter's subtitles begin with its heading, at its file's start.
    const char* headings[] = {"The Voyage", "Chapter One", "Chapter Two"};
    for (int i = 1; i <= 3; ++i) {
        const std::vector<Cue> cues = ReadCues(folder / ("voyage-00" + std::to_string(i) + ".srt"));
        ASSERT_FALSE(cues.empty()) << i;
        EXPECT_EQ(cues.front().text, headings[i - 1]);
        EXPECT_LE(cues.front().start, 0.05) << i;
        EXPECT_NEAR(cues.back().end, Read(folder / ("voyage-00" + std::to_string(i) + ".wav")).seconds, 0.011) << i;
    }
}

// A folder of chapter files takes its names from the book, and others may have put things in it: a link at a
// chapter's name is not written through (out of the folder, or to make a file there), nor a named pipe there
// written into; the conversion ends with status 4 and one line, everything outside as it was. Invisible
// characters that turn a listing's names around (U+202E) are left out of the names.
TEST_F(TessavoSayTest, AFolderOfChaptersWritesNoWhereElse) {
    Write("book.md", "# One\n\nText one.\n\n# Two\u202Egpj.exe\n\nText two.\n");
    const fs::path chapters = folder / "chapters", outside = folder / "outside";
    fs::create_directories(outside);
    ASSERT_EQ(Say({File("book.md"), "-O", chapters.string()}).status, 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(chapters)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"001 One.mp3", "002 Twogpj.exe.mp3"}));

    const fs::path first = chapters / "001 One.mp3";
    const struct {
        const char* what;
        std::function<void()> place;
        std::string says;
        fs::file_type stays;
    } table[] = {
        {"a link to a file outside", [&] { fs::create_symlink(outside / "victim", first); },
         "a symbolic link stands at its name", fs::file_type::symlink},
        {"a link to nothing yet", [&] { fs::create_symlink(outside / "made", first); },
         "a symbolic link stands at its name", fs::file_type::symlink},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(first.c_str(), 0600), 0); }, "it is not a regular file",
         fs::file_type::fifo},
    };
    for (const auto& row : table) {
        fs::remove_all(chapters);
        fs::create_directories(chapters);
        std::ofstream(outside / "victim") << "kept";
        fs::remove(outside / "made");
        row.place();
        const Outcome run = Say({File("book.md"), "-O", chapters.string()});
        EXPECT_EQ(run.status, 4) << row.what;
        EXPECT_EQ(run.err, "tessavo-say: cannot write " + first.string() + ": " + row.says + "\n") << row.what;
        EXPECT_EQ(FileBytes(outside / "victim"), "kept") << row.what;
        EXPECT_FALSE(fs::exists(outside / "made")) << row.what;
        EXPECT_EQ(fs::symlink_status(first).type(), row.stays) << row.what;
    }
}

// An EPUB book made by pandoc becomes one M4B or MP3 file: a chapter per part of the book, called as the
// book calls it and beginning where its heading is heard (its subtitle's start), the last ending with the
// sound; the book's title, author, date and cover. A plain text is called by the file's name, without chapters.
TEST_F(TessavoSayTest, AnEpubBookBecomesAnAudiobookWithItsChapters) {
    Write("book.md",
          "---\ntitle: 春天的故事\nauthor: 王小明\nlang: zh-CN\ndate: 2024-03-05\n---\n\n"
          "# 第一章 开始\n\n今天是2024年3月5日，天气很好。我用iPhone打电话。\n\n"
          "# 第二章 公园\n\n我们去公园散步，看见了很多花。\n");
    ASSERT_EQ(RunProgram({"convert", "-size", "50x70", "xc:green", File("cover.jpg")}).status, 0);
    const ProgramRun pandoc =
        RunProgram({"pandoc", File("book.md"), "--epub-cover-image=" + File("cover.jpg"), "-o", File("book.epub")});
    ASSERT_EQ(pandoc.status, 0) << pandoc.err;
    for (const std::string name : {"book.m4b", "book.mp3"}) {
        const Outcome run = Say({File("book.epub"), "-o", File(name), "--subtitles", File(name + ".srt")});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        auto facts = ProbeMedia(folder / name);
        EXPECT_EQ(facts["format.tags.title"], "春天的故事") << name;
        EXPECT_EQ(facts["format.tags.artist"], "王小明") << name;
        EXPECT_EQ(facts["format.tags.date"], "2024-03-05") << name;
        EXPECT_EQ(CoverCodec(facts), "mjpeg") << name;
        const std::vector<Cue> cues = ReadCues(folder / (name + ".srt"));
        const auto startOf = [&cues](const std::string& text) {
            for (const Cue& cue : cues)
                if (cue.text == text) return cue.start;
            return -1.0;
        };
        const char* titles[] = {"春天的故事", "第一章 开始", "第二章 公园"};
        for (int i = 0; i < 3; ++i) {
            const std::string chapter = "chapters.chapter." + std::to_string(i) + ".";
            EXPECT_EQ(facts[chapter + "tags.title"], titles[i]) << name;
            const double start = NumberOf(facts, chapter + "start_time");
            EXPECT_NEAR(start, i == 0 ? 0 : startOf(titles[i]), 0.011) << name << " " << titles[i];
            if (i > 0) {
                EXPECT_EQ(NumberOf(facts, "chapters.chapter." + std::to_string(i - 1) + ".end_time"), start);
            }
        }
        EXPECT_EQ(facts.count("chapters.chapter.3.start_time"), 0u) << name;
        // The sound ends with the last chapter, give or take the encoder's last frame.
        EXPECT_NEAR(NumberOf(facts, "chapters.chapter.2.end_time"),
                    static_cast<double>(DecodedFrames(folder / name, 1)) / 22050, 0.05)
            << name;
    }

    ASSERT_EQ(Say({File("story.txt"), "-o", File("story.m4b")}).status, 0);
    auto plain = ProbeMedia(folder / "story.m4b");
    EXPECT_EQ(plain["format.tags.title"], "story");
    EXPECT_EQ(plain.count("chapters.chapter.0.start_time"), 0u);
    EXPECT_EQ(plain["format.nb_streams"], "1");
}

// Speech that a voice makes loud enough to touch full scale, resampled or not, into PCM or a lossy kind, has
// no sample at full scale in the file as a decoder reads it.
TEST_F(TessavoSayTest, LoudSpeechIsNotClippedInAnyExport) {
    // Characters drawn at random: many of their syllables are among the Mandarin voice's loudest.
    std::mt19937 draw(7);
    std::uniform_int_distribution<int> character(0x4E00, 0x9FA5);
    std::u16string text;
    for (int i = 1; i <= 120; ++i) {
        text += static_cast<char16_t>(character(draw));
        if (i % 5 == 0) text += i % 20 == 0 ? u"。" : u"，";
    }
    Write("loud.txt", automation::Utf16ToUtf8(text));
    for (const auto& [name, rate] : std::vector<std::pair<std::string, std::string>>{{"loud.wav", "8000"},
                                                                                     {"loud.wav", "22050"},
                                                                                     {"loud.wav", "48000"},
                                                                                     {"loud.mp3", "44100"},
                                                                                     {"loud.opus", "48000"}}) {
        const Outcome run = Say({File("loud.txt"), "--voice", "zh", "--sample-rate", rate, "-o", File(name)});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto samples = DecodedSamples(folder / name);
        ASSERT_TRUE(samples) << name;
        EXPECT_EQ(std::count_if(samples->begin(), samples->end(), [](int x) { return x >= 32767 || x <= -32767; }), 0)
            << name << " at " << rate << " Hz";
    }
}

// A plain-text novel, as Chinese ones circulate (GB18030, CRLF, lines indented by ideographic spaces), has its
// chapter lines as chapters: the M4B's, with their titles, each beginning where its heading is heard; an English
// one becomes a file per chapter. The lines before the first chapter are the book's own.
TEST_F(TessavoSayTest, APlainTextNovelHasItsChapterLinesAsChapters) {
    std::string novel = "春天的故事\r\n作者：王小明\r\n";
    for (const char* heading : {"第一章 开始", "第二章 公园", "第12回 离别"})
        novel += std::string("\r\n　　") + heading + "\r\n　　今天天气很好，我们去公园散步。第一章讲的是春天。\r\n";
    const ProgramRun gb = RunProgram({"iconv", "-f", "UTF-8", "-t", "GB18030"}, novel);
    ASSERT_EQ(gb.status, 0) << gb.err;
    Write("novel.txt", gb.out);
    const Outcome run =
        Say({File("novel.txt"), "-o", File("novel.m4b"), "--subtitles", File("novel.srt")}, "", {"LANG=zh_CN.UTF-8"});
    ASSERT_EQ(run.status, 0) << run.err;
    auto facts = ProbeMedia(folder / "novel.m4b");
    const std::vector<Cue> cues = ReadCues(folder / "novel.srt");
    const char* titles[] = {"novel", "第一章 开始", "第二章 公园", "第12回 离别"};
    for (int i = 0; i < 4; ++i) {
        const std::string chapter = "chapters.chapter." + std::to_string(i) + ".";
        EXPECT_EQ(facts[chapter + "tags.title"], titles[i]);
        const auto cue = std::find_if(cues.begin(), cues.end(), [&](const Cue& c) { return c.text == titles[i]; });
        if (i > 0) {
            EXPECT_TRUE(cue != cues.end() && std::abs(cue->start - NumberOf(facts, chapter + "start_time")) < 0.011)
                << titles[i];
        }
    }
    EXPECT_EQ(facts.count("chapters.chapter.4.start_time"), 0u);

    Write("voyage.txt",
          "The Voyage\nby A. Writer\n\nCHAPTER I. The Harbour\n\nThe ship left the harbour at dawn.\n"
          "Chapter 2 of the log says more.\n\nChapter Two\n\nNobody knew where it was going.\n");
    const Outcome files = Say({File("voyage.txt"), "-O", File("voyage")});
    ASSERT_EQ(files.status, 0) << files.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "voyage")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"001 voyage.mp3", "002 CHAPTER I. The Harbour.mp3", "003 Chapter Two.mp3"}));
}

// Office documents, FictionBooks, subtitles and PDF documents are found by their names, or by their content under any
// name, or as --from says, and spoken as a reader sees them; a broken one ends with status 3 and one line.
TEST_F(TessavoSayTest, EachKindOfDocumentIsFoundAndReadAsAReaderSeesIt) {
    Write("doc.md", "---\ntitle: T\n---\n\n# 第一章\n\n今天是2024年3月5日[^1]。\n\n[^1]: 注释。\n");
    for (const char* kind : {"docx", "odt"})
        ASSERT_EQ(RunProgram({"pandoc", File("doc.md"), "-o", File(std::string("doc.") + kind)}).status, 0);
    Write("book.fb2",
          "<?xml version='1.0' encoding='utf-8'?><FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0'>"
          "<description><title-info><book-title>T</book-title></title-info></description><body><section><title>"
          "<p>第一章</p></title><p>今天是2024年3月5日<a type='note'>[1]</a>。</p></section></body></FictionBook>");
    Write("cues.srt",
          "1\n00:00:01,000 --> 00:00:02,000\n<i>第一章</i>\n\n2\n00:00:02,000 --> 00:00:03,000\n"
          "今天是2024年3月5日。\n");
    for (const char* name : {"doc.docx", "doc.odt", "book.fb2", "cues.srt"}) {
        std::filesystem::copy_file(folder / name, folder / "unnamed", fs::copy_options::overwrite_existing);
        for (const std::string& input : {File(name), File("unnamed")}) {
            const Outcome run = Say({"--text-only", input});
            ASSERT_EQ(run.status, 0) << input << ": " << run.err;
            EXPECT_NE(run.out.find("第一章"), std::string::npos) << name << ": " << run.out;
            EXPECT_NE(run.out.find("今天是2024年3月5日。"), std::string::npos) << name << ": " << run.out;
            for (const char* unseen : {"注释", "[1]", "<", "00:00", "1\n"})
                EXPECT_EQ(run.out.find(unseen), std::string::npos) << name << " reads " << unseen;
        }
    }
    Write("broken.docx", "PK\x03\x04 word/document.xml but no archive after all");
    const Outcome broken = Say({"--text-only", File("broken.docx")});
    EXPECT_EQ(broken.status, 3);
    EXPECT_EQ(broken.err, "tessavo-say: cannot read " + File("broken.docx") + ": not a zip archive\n");
    // A name that would retitle the terminal is shown, not obeyed.
    const Outcome named = Say({"--text-only", File("no\x1b]0;owned\x07.txt")});
    EXPECT_EQ(named.status, 3);
    EXPECT_EQ(named.err.find('\x1b'), std::string::npos) << named.err;
    EXPECT_NE(named.err.find("no\\x1b]0;owned\\x07.txt"), std::string::npos) << named.err;
    const Outcome asText = Say({"--text-only", "--from", "text", File("cues.srt")});
    EXPECT_NE(asText.out.find("00:00:01,000 --> 00:00:02,000"), std::string::npos) << "read as it is written";
}

// Documents made to attack a reader are refused whole, with status 3 and one line, within a second or so and a
// few hundred megabytes: a PDF page that draws a million words, an entity expanded thousands of times, entities
// that multiply ("a billion laughs"), elements nested past the parser's depth, a run of text past its length. Nothing
// of them is spoken as if it were all; a long document that is merely long is read to its end.
TEST_F(TessavoSayTest, HostileDocumentsAreRefusedWithinBounds) {
    const std::string big(100000, 'x');
    std::string references;
    for (int i = 0; i < 2000; ++i) references += "&big;";
    const std::string word = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    Write("entity.docx",
          ZipOf({{"[Content_Types].xml",
                  "<?xml version='1.0'?><Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
                  "<Override PartName='/word/document.xml' ContentType='application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'/></Types>"},
                 {"word/document.xml", "<?xml version='1.0'?><!DOCTYPE w:document [<!ENTITY big '" + big +
                                           "'>]><w:document xmlns:w='" + word +
                                           "'><w:body><w:p><w:r><w:t>Start.</w:t>"
                                           "</w:r></w:p><w:p><w:r><w:t>" +
                                           references + "</w:t></w:r></w:p></w:body></w:document>"}}));
    const std::string fictionBook = "<FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0'><body><section>";
    std::string laughs = "<?xml version='1.0'?><!DOCTYPE FictionBook [<!ENTITY a 'lol'>";
    for (char entity = 'b'; entity <= 'j'; ++entity) {
        laughs += std::string("<!ENTITY ") + entity + " '";
        for (int i = 0; i < 10; ++i) laughs += std::string("&") + static_cast<char>(entity - 1) + ";";
        laughs += "'>";
    }
    Write("laughs.fb2", laughs + "]>" + fictionBook + "<p>Start.</p><p>&j;</p></section></body></FictionBook>");
    std::string nested = "<?xml version='1.0'?>" + fictionBook + "<p>Start.</p>";
    for (int i = 0; i < 300; ++i) nested += "<section>";
    nested += "<p>Deep.</p>";
    for (int i = 0; i < 300; ++i) nested += "</section>";
    Write("nested.fb2", nested + "</section></body></FictionBook>");
    std::string unclosed = "<html><body>";
    for (int i = 0; i < 400; ++i) unclosed += "<b>Sentence " + std::to_string(i) + ". ";
    Write("unclosed.html", unclosed + "</body></html>");
    std::string words;
    for (int i = 0; i < 2200000; ++i) words += "word ";
    Write("run.html", "<html><body><p>" + words + "</p></body></html>");
    Write("long.fb2",
          "<?xml version='1.0'?>" + fictionBook + "<p>" + words + "end.</p></section></body></FictionBook>");

    // A page that draws a word a million times over, in the same place.
    std::string draws = "BT /F1 12 Tf ";
    for (int i = 0; i < 1000000; ++i) draws += "1 0 0 1 72 720 Tm (word) Tj ";
    draws += "ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(draws.size()) + " >>\nstream\n" + draws + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string pdf = "%PDF-1.4\n";
    std::string offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        char offset[32];
        std::snprintf(offset, sizeof offset, "%010zu 00000 n \n", pdf.size());
        offsets += offset;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t crossReferences = pdf.size();
    pdf += "xref\n0 6\n0000000000 65535 f \n" + offsets + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" +
           std::to_string(crossReferences) + "\n%%EOF\n";
    Write("drawn.pdf", pdf);

    const struct {
        const char* name;
        int status;
        std::string says;
    } table[] = {
        {"drawn.pdf", 3, "it draws far more than a document of its size holds"},
        {"entity.docx", 3, "its entities expand to far more text than it holds"},
        {"laughs.fb2", 3, "its entities expand to far more text than it holds"},
        {"nested.fb2", 3, "it nests its elements deeper than 256 levels"},
        {"unclosed.html", 3, "it nests its elements deeper than 256 levels"},
        {"run.html", 3, "a run of its text is longer than 10 MB"},
        {"long.fb2", 0, ""},
    };
    // Bounded by processor time, and by address space where no sanitizer's shadow memory takes it all.
    std::vector<std::string> bounded{"prlimit", "--cpu=20"};
    if (!TESSAVO_SAY_SANITIZED) bounded.push_back("--as=1000000000");
    for (const auto& row : table) {
        std::vector<std::string> arguments = bounded;
        arguments.insert(arguments.end(), {TESSAVO_SAY, "--text-only", File(row.name)});
        const ProgramRun run = RunProgram(arguments);
        EXPECT_EQ(run.status, row.status) << row.name << ": " << run.err;
        if (row.status != 0) {
            EXPECT_EQ(run.err, "tessavo-say: cannot read " + File(row.name) + ": " + row.says + "\n");
            EXPECT_EQ(run.out, "") << row.name;
        } else {
            EXPECT_TRUE(run.out == words + "end.\n") << row.name << " read to its end";
        }
    }
}

// Out of space (a full device, a file size past the limit), every kind of file fails with the system's own
// reason, status 4 and one line, and leaves what was there before as it was: the old audio stays where the
// subtitles beside it cannot be written. Text printed to a full device fails the same way, and text is
// printed whole, NUL bytes and all.
TEST_F(TessavoSayTest, AFullDiskLeavesWhatWasThere) {
    const std::string text =
        "The ship left the harbour at dawn. Nobody on board knew where it was going, and the captain kept the map "
        "to herself. The crew did not ask.";
    // The size limit makes writes fail with EFBIG once SIGXFSZ, which would end the program, is ignored.
    const auto limited = [](const std::vector<std::string>& arguments) {
        std::vector<std::string> all{"sh", "-c", "trap '' XFSZ; exec prlimit --fsize=20000 \"$@\"", "sh", TESSAVO_SAY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProgram(all);
    };
    for (const char* kind : {"wav", "flac", "ogg", "opus", "mp3", "m4b"}) {
        const std::string name = std::string("old.") + kind;
        Write(name, "old");
        const ProgramRun run = limited({"-t", text, "-o", File(name)});
        EXPECT_EQ(run.status, 4) << kind;
        EXPECT_EQ(run.err, "tessavo-say: cannot write " + File(name) + ": File too large\n");
        EXPECT_EQ(FileBytes(folder / name), "old") << kind;
    }
    fs::create_symlink("/dev/full", folder / "full.srt");
    Write("book.wav", "old");
    const Outcome subtitles = Say({"-t", text, "-o", File("book.wav"), "--subtitles", File("full.srt")});
    EXPECT_EQ(subtitles.status, 4);
    EXPECT_EQ(subtitles.err, "tessavo-say: cannot write " + File("full.srt") + ": No space left on device\n");
    EXPECT_EQ(FileBytes(folder / "book.wav"), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"book.wav", "full.srt", "old.flac", "old.m4b", "old.mp3", "old.ogg",
                                                 "old.opus", "old.wav", "story.txt"}))
        << "nothing under way is left behind";

    Write("nul.txt", std::string("before\0after", 12));
    EXPECT_EQ(Say({"--text-only", File("nul.txt")}).out, std::string("before\0after\n", 13));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--text-only", File("nul.txt")}, std::vector<std::string>{"-t", text, "-o", "-"}}) {
        std::vector<std::string> all{"sh", "-c", "exec \"$@\" > /dev/full", "sh", TESSAVO_SAY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ProgramRun full = RunProgram(all);
        EXPECT_EQ(full.status, 4) << arguments[0];
        EXPECT_EQ(full.err, "tessavo-say: cannot write standard output: No space left on device\n");
    }
}

// On a terminal a progress line is rewritten in place, counting chapters, and a summary ends the run; through a pipe
// (above) there is none.
TEST_F(TessavoSayTest, AProgressLineOnATerminal) {
    std::string book = "<h1>One</h1><p>";
    for (int i = 0; i < 400; ++i) {
        if (i == 200) book += "</p><h1>Two</h1><p>";
        book += "The ship left the harbour at dawn, and nobody knew where it was going. ";
    }
    Write("book.html", book + "</p>");
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(TESSAVO_SAY, TESSAVO_SAY, File("book.html").c_str(), "-o", File("book.wav").c_str(), nullptr);
        _exit(127);
    }
    std::string seen;
    char block[4096];
    for (ssize_t n; (n = read(terminal, block, sizeof block)) > 0;) seen.append(block, static_cast<std::size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_NE(seen.find("\r100%"), std::string::npos) << seen;
    EXPECT_NE(seen.find("of audio"), std::string::npos) << seen;
    EXPECT_NE(seen.find("x real time"), std::string::npos) << seen;
    EXPECT_NE(seen.find("chapter 2 of 2"), std::string::npos) << seen;
    // A summary ends the run: the file, its chapters, its length and size.
    EXPECT_NE(seen.find("\r\n" + File("book.wav") + ": 2 chapters, 0:"), std::string::npos) << seen;
    EXPECT_NE(seen.find(" of audio, "), std::string::npos) << seen;
}

// Each mistake: its exit status, one line saying what failed, and no file left behind.
TEST_F(TessavoSayTest, MistakesEndWithTheirStatusAndOneLine) {
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "locked");
    fs::create_directories(folder / "taken.wav");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    Write("empty.txt", "");
    Write("book.epub", "not a book");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string start;  // how the line starts
    } table[] = {
        {{File("missing.txt"), "-o", File("out/a.wav")}, 3, "cannot read " + File("missing.txt")},
        // Spoken aloud: the sound output is being loaded while the input is read, and is let go of on a mistake too.
        {{File("missing.txt")}, 3, "cannot read " + File("missing.txt")},
        {{File("story.txt"), "--voice", "Englsh (America)"}, 5, "no voice \"Englsh (America)\""},
        {{folder.string(), "-o", File("out/a.wav")}, 3, "cannot read " + folder.string() + ": it is a folder"},
        {{File("empty.txt"), "-o", File("out/a.wav")}, 3, "nothing to say"},
        {{File("book.epub"), "-o", File("out/a.wav")}, 3, "cannot read " + File("book.epub") + ": not a zip archive"},
        {{File("story.txt"), "-o", File("out/no/such/folder/a.wav")}, 4, "cannot write"},
        {{File("story.txt"), "-o", File("taken.wav")}, 4, "cannot write " + File("taken.wav") + ": it is a folder"},
        {{File("story.txt"), "-o", File("out/a.txt")}, 2, "cannot tell the kind of file"},
        {{File("story.txt"), "-o", File("out/a.wav"), "--voice", "Englsh (America)"},
         5,
         "no voice \"Englsh (America)\"; the nearest are: English (America)"},
        {{File("story.txt"), "-o", File("out/a.wav"), "--rate", "11"}, 2, "--rate takes a whole number from -10 to 10"},
        {{File("story.txt"), "-o", File("out/a.wav"), "--rate", "fast"}, 2, "--rate takes"},
        {{File("story.txt"), "-o", File("out/a.wav"), "--volume", "-1"}, 2, "--volume takes"},
        {{File("story.txt"), "--no-such-option"}, 2, "Unknown option"},
        {{File("story.txt"), "-o", File("out/a.opus"), "--sample-rate", "22050"}, 2, ".opus files cannot have"},
        {{File("story.txt"), "--split-minutes", "5"}, 2, "--split-minutes needs --output"},
        {{File("story.txt"), "--bits", "8"}, 2, "--bits applies only to a file written with -o"},
        {{File("story.txt"), "-o", File("out/a.mp3"), "--bits", "8"}, 2, "--bits applies only to .wav and .flac"},
        {{File("story.txt"), "-o", File("out/a.ogg"), "--format", "8kHZ 8 Bit Mono"}, 2, "--format applies only"},
        {{File("story.txt"), "-t", "Hello."}, 2, "--text takes the place of input files"},
        {{File("story.txt"), "-o", "-", "--type", "aiff"}, 2, "no kind of file is called \"aiff\""},
        {{File("story.txt"), "-o", "-", "--split-minutes", "1"}, 2, "--split-minutes writes files"},
        {{File("story.txt"), "--subtitles", File("out/a.srt")}, 2, "--subtitles needs --output"},
        {{File("story.txt"), "--from", "rtf"},
         2,
         "--from takes text, html, epub, markdown, odt, docx, fb2, subtitles or pdf"},
        {{File("story.txt"), "--text-only", "-o", File("out/a.wav")}, 2, "--text-only prints the text"},
        {{File("story.txt"), "--pinyin=tones"}, 2, "--pinyin takes no value but =spoken, not \"tones\""},
        {{File("story.txt"), "--pinyin", "-o", File("out/a.wav")}, 2, "--pinyin prints the text as pinyin"},
        {{File("story.txt"), "--pinyin", "--phonemes"}, 2, "--pinyin prints the text as pinyin"},
        {{File("story.txt"), "-o", File("out/a.wav"), "--split-chapters", "--split-minutes", "1"},
         2,
         "give one of --split-minutes and --split-chapters"},
        {{File("story.txt"), "-o", "-", "--split-chapters"}, 2, "--split-chapters writes files"},
        {{File("story.txt"), "-o", File("out/a.wav"), "--subtitles", File("out/a.txt")}, 2, "--subtitles writes a"},
        {{File("story.txt"), "-o", File("out/a.wav"), "--subtitles", File("out/no/such/a.srt")}, 4, "cannot write"},
    };
    for (const auto& row : table) {
        const Outcome run = Say(row.arguments);
        EXPECT_EQ(run.status, row.status) << row.start << ": " << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_EQ(run.err.rfind("tessavo-say: " + row.start, 0), 0u) << run.err;
        EXPECT_TRUE(fs::is_empty(folder / "out")) << row.start;
    }
    if (geteuid() != 0) {  // root writes anywhere
        const Outcome run = Say({File("story.txt"), "-o", File("locked/a.wav")});
        EXPECT_EQ(run.status, 4) << run.err;
        EXPECT_EQ(run.err, "tessavo-say: cannot write " + File("locked/a.wav") + ": Permission denied\n");
    }
    fs::permissions(folder / "locked", fs::perms::owner_all);
}

// The libraries behind what is seldom wanted are loaded when it is first wanted, as the dynamic loader tells
// (LD_DEBUG=files): a plain text spoken into a WAV file loads none of them but libsndfile; a sound played,
// a document or an encoding to guess loads what it needs.
TEST_F(TessavoSayTest, LibrariesAreLoadedWhenWhatTheyDoIsFirstWanted) {
    Write("page.html", "<!DOCTYPE html><html><body><p>Hello there.</p></body></html>\n");
    Write("notes.md", "# Notes\n\nHello there.\n");
    Write("gb.txt", "\xBD\xF1\xCC\xEC\xCC\xEC\xC6\xF8\xBA\xDC\xBA\xC3\xA1\xA3");  // 今天天气很好。 in GB18030
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> loaded, notLoaded;
    };
    const std::vector<Case> cases{
        {{File("story.txt"), "-o", File("story.wav")},
         {"libsndfile.so.1"},
         {"libSDL2", "libxml2.so", "libcmark.so", "libuchardet.so", "libzip.so"}},
        {{"-t", "Hello there."}, {"libSDL2"}, {"libxml2.so", "libcmark.so", "libuchardet.so", "libzip.so"}},
        {{File("page.html"), "--text-only"},
         {"libxml2.so"},
         {"libSDL2", "libsndfile.so", "libcmark.so", "libuchardet.so", "libzip.so"}},
        {{File("notes.md"), "--text-only"}, {"libcmark.so", "libxml2.so"}, {"libSDL2", "libuchardet.so"}},
        {{File("gb.txt"), "--text-only"}, {"libuchardet.so"}, {"libSDL2", "libxml2.so", "libcmark.so"}},
    };
    for (const Case& run : cases) {
        const Outcome outcome = Say(run.arguments, "", {"LANG=en_US.UTF-8", "LC_ALL=", "LD_DEBUG=files"});
        ASSERT_EQ(outcome.status, 0) << run.arguments.front();
        for (const std::string& library : run.loaded)
            EXPECT_NE(outcome.err.find("file=" + library), std::string::npos)
                << run.arguments.front() << ": " << library;
        for (const std::string& library : run.notLoaded)
            EXPECT_EQ(outcome.err.find("file=" + library), std::string::npos)
                << run.arguments.front() << ": " << library;
    }
}

TEST_F(TessavoSayTest, WithoutItsWorkersTheEngineIsUnavailable) {
    const Outcome run = Say({File("story.txt"), "-o", File("a.wav")}, "", {"TESSAVO_WORKER_DIR=/nonexistent"});
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_EQ(run.err.rfind("tessavo-say: speech synthesis unavailable", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(folder / "a.wav"));
}

// A worker that dies in the middle and cannot be replaced: the run fails
// with one line saying what was not spoken (nothing of what the workers say
// on standard error reaches the user), and no file is left, aloud or not.
TEST_F(TessavoSayTest, SpeechThatCannotBeFinishedFailsWithOneLineAndNoFile) {
    const fs::path workers = folder / "workers";
    MakeWorkerFolderThatStartsOnce(workers, FAULTY_WORKER_DIR, "tessavo-espeak-worker");
    const std::vector<std::string> variables{"TESSAVO_WORKER_DIR=" + workers.string(), "TESSAVO_WORKERS=1",
                                             "TESSAVO_WORKER_CRASH_WORD=harbour"};
    const std::string start = "tessavo-say: characters ";
    for (const bool aloud : {false, true}) {
        SCOPED_TRACE(aloud ? "aloud" : "to a file");
        ResetWorkerFolder(workers);
        std::vector<std::string> arguments{File("story.txt"), "--voice", "English (America)"};
        if (!aloud) arguments.insert(arguments.end(), {"-o", File("a.wav")});
        const Outcome run = Say(arguments, "", variables);
        EXPECT_EQ(run.status, 6) << run.err;
        EXPECT_EQ(Lines(run.err), 1) << run.err;
        EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(" of the text were not spoken: "), std::string::npos) << run.err;
        const int first = std::atoi(run.err.c_str() + start.size());
        EXPECT_GT(first, 1) << "the words before the broken one were spoken";
        EXPECT_LE(first, 27) << "and nothing after it";
        EXPECT_FALSE(fs::exists(folder / "a.wav"));
    }
}

// A worker of another engine that says hello and then nothing: it is left
// out after its time limit, with one line, and the voice asked for speaks.
// (flite's voices are built into its worker and never asked for.)
TEST_F(TessavoSayTest, AnEngineThatDoesNotAnswerIsLeftOut) {
    const fs::path workers = folder / "workers";
    MakeWorkerFolderWith(workers, FAULTY_WORKER_DIR, "tessavo-espeak-worker", FAKE_WORKER);
    const Outcome run = Say({File("story.txt"), "--voice", "slt", "-o", File("a.wav")}, "",
                            {"TESSAVO_WORKER_DIR=" + workers.string(), "FAKE_WORKER_MODE=stall-after-hello"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "tessavo-say: speech synthesis with tessavo-espeak-worker did not answer within 2 s; its voices are "
              "left out\n");
    EXPECT_GT(Read(folder / "a.wav").seconds, 5);
}

// A setting out of range is refused with one line, and the default used.
TEST_F(TessavoSayTest, SettingsOutOfRangeAreRefusedWithOneLine) {
    for (const char* value : {"abc", "0", "-5", "9999999"}) {
        SCOPED_TRACE(value);
        const Outcome run =
            Say({File("story.txt"), "-o", File("a.wav")}, "", {std::string("TESSAVO_WORKER_HANG_MS=") + value});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, std::string("tessavo-say: TESSAVO_WORKER_HANG_MS=") + value +
                               " is not a whole number from 1 to 600000; 5000 is used\n");
        EXPECT_GT(Read(folder / "a.wav").seconds, 5);
    }
}

// tessavo-say speaks the user's language: under a Chinese locale its help and its messages are Chinese (whether or
// not the locale is installed on the machine), what the system says too where it has it; lines of the help fit a
// terminal of 80 columns, Chinese characters taking two.
TEST_F(TessavoSayTest, ItsWordsAreInTheUsersLanguage) {
    const std::vector<std::string> chinese{"LANG=zh_CN.UTF-8", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="};
    const Outcome help = Say({"--help"}, "", chinese);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("用法：tessavo-say [选项] [files...]\n", 0), 0u) << help.out.substr(0, 200);
    for (const char* part :
         {"\n选项：\n", "显示本帮助。", "打印文本，把其中的汉字写成拼音", "\n退出状态：\n  0  完成\n"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(text::TerminalColumns(automation::Utf8ToUtf16(line)), 79u) << line;
    const Outcome rate = Say({"--rate", "20", "-t", "x"}, "", chinese);
    EXPECT_EQ(rate.status, 2);
    EXPECT_EQ(rate.err, "tessavo-say: --rate 需要 -10 到 10 之间的整数，而不是“20”\n");
    const Outcome folder = Say({this->folder.string()}, "", chinese);
    EXPECT_EQ(folder.status, 3);
    EXPECT_EQ(folder.err, "tessavo-say: 无法读取 " + this->folder.string() + "：它是一个文件夹\n");
    const Outcome english = Say({"--rate", "20", "-t", "x"}, "", {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="});
    EXPECT_EQ(english.err, "tessavo-say: --rate takes a whole number from -10 to 10, not \"20\"\n");
}

TEST_F(TessavoSayTest, VoicesAreListedWithTheirCodesTheUsersFirst) {
    const Outcome english = Say({"--list-voices"}, "", {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="});
    ASSERT_EQ(english.status, 0);
    EXPECT_EQ(english.out.rfind("Voice", 0), 0u);
    const std::string second = english.out.substr(english.out.find('\n') + 1);
    EXPECT_EQ(second.rfind("English (America)", 0), 0u) << second.substr(0, 80);
    EXPECT_NE(english.out.find("en-us"), std::string::npos);
    EXPECT_EQ(english.out.find("名称"), std::string::npos);
    // A Chinese user sees the names they call the voices by too, their columns lined up on a terminal.
    const Outcome chinese = Say({"--list-voices"}, "", {"LANG=zh_CN.UTF-8", "LC_ALL=", "LC_MESSAGES="});
    const std::string mandarin = chinese.out.substr(chinese.out.find('\n') + 1);
    EXPECT_EQ(mandarin.rfind("Chinese (Mandarin, latin as English)     普通话（拉丁字母读作英语）", 0), 0u)
        << mandarin.substr(0, 120);
    EXPECT_NE(chinese.out.find("\nEnglish (America)                        英语（美国）            "),
              std::string::npos);
    EXPECT_GT(Lines(chinese.out), 50);
    const Outcome cantonese = Say({"--list-voices"}, "", {"LANG=zh_HK.UTF-8", "LC_ALL=", "LC_MESSAGES="});
    EXPECT_EQ(cantonese.out.substr(cantonese.out.find('\n') + 1).rfind("Chinese (Cantonese)      ", 0), 0u);
}

// Ctrl+C in the middle of a book: the chapters finished stay, the one under way leaves nothing.
TEST_F(TessavoSayTest, AnInterruptedBookKeepsItsFinishedChaptersOnly) {
    std::string book;
    for (int i = 0; i < 3000; ++i) book += "The ship left the harbour at dawn, and nobody knew where it was going. ";
    Write("book.txt", book);
    const Interrupted run = InterruptWhen(
        {File("book.txt"), "-o", File("book.flac"), "--split-minutes", "1"},
        {"TESSAVO_WORKERS=1"},  // slow enough to be caught in the middle
        [&] { return fs::exists(folder / "book-002.flac"); }, SIGINT);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.status;
    const std::vector<std::string> names = Names();
    ASSERT_GE(names.size(), 3u);  // book.txt and at least two chapters
    for (const std::string& name : names) {
        if (name == "book.txt" || name == "story.txt") continue;
        EXPECT_EQ(name.rfind("book-0", 0), 0u) << "nothing else: " << name;
        EXPECT_NEAR(Read(folder / name).seconds, 60, 8) << name << " is whole";
    }
}

// A book of many chapters in a folder, a file each named by its title, with its subtitles beside it, is killed in
// the middle of a chapter; run again with --resume, the whole chapters and their subtitles are kept as they are
// and the rest are spoken, with the same files in the end as from a run that was never interrupted (their
// lengths within a pause: where the speech of a chapter meets the last one's is not cut the same way when it
// starts anew).
TEST_F(TessavoSayTest, AnInterruptedBookGoesOnWhereItStoppedWithResume) {
    std::string book = "<title>The Voyage</title>";
    for (int chapter = 1; chapter <= 6; ++chapter) {
        book += "<h1>Chapter " + std::to_string(chapter) + ": at sea/ashore?</h1><p>";
        for (int i = 0; i < 20; ++i) book += "The ship left the harbour at dawn, and nobody knew where it was going. ";
        book += "</p>";
    }
    Write("book.html", book);
    const fs::path second = folder / "voyage" / "002 Chapter 2 at sea ashore.mp3";
    const std::vector<std::string> job = {File("book.html"), "-O", File("voyage"), "--subtitles", File("voyage.srt")};
    // Killed once the second chapter is whole: its file and, put in place after it, its subtitles.
    InterruptWhen(
        job, {"TESSAVO_WORKERS=1"},
        [&] { return fs::exists(second) && fs::exists(fs::path(second).replace_extension(".srt")); }, SIGKILL);
    ASSERT_TRUE(fs::exists(folder / "voyage" / "001 Chapter 1 at sea ashore.mp3"));
    ASSERT_TRUE(fs::exists(second));
    const auto written = fs::last_write_time(second);
    std::vector<std::string> kept;
    for (const auto& entry : fs::directory_iterator(folder / "voyage")) kept.push_back(entry.path().filename());
    ASSERT_LT(kept.size(), 6u) << "killed before the end";

    std::vector<std::string> resume = job;
    resume.push_back("--resume");
    const Outcome resumed = Say(resume);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(fs::last_write_time(second), written) << "a whole chapter is kept";
    const Outcome whole = Say({File("book.html"), "-O", File("again")});
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (int chapter = 1; chapter <= 6; ++chapter) {
        const std::string name =
            "00" + std::to_string(chapter) + " Chapter " + std::to_string(chapter) + " at sea ashore.mp3";
        ASSERT_TRUE(fs::exists(folder / "voyage" / name)) << name;
        // The whole run's chapter begins in the middle of the pause before its heading, the resumed one's first
        // with its heading.
        EXPECT_NEAR(Read(folder / "voyage" / name).seconds, Read(folder / "again" / name).seconds, 0.3) << name;
        auto tags = ProbeMedia(folder / "voyage" / name);
        EXPECT_EQ(tags["format.tags.track"], std::to_string(chapter)) << name;
        EXPECT_EQ(tags["format.tags.album"], "The Voyage") << name;
        EXPECT_EQ(tags["format.tags.title"], "Chapter " + std::to_string(chapter) + ": at sea/ashore?") << name;
        // Each chapter's subtitles, kept or spoken again, begin with its heading.
        const std::vector<Cue> cues = ReadCues(folder / "voyage" / fs::path(name).replace_extension(".srt"));
        ASSERT_FALSE(cues.empty()) << name;
        EXPECT_EQ(cues.front().text, "Chapter " + std::to_string(chapter) + ": at sea/ashore?") << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "voyage"), fs::directory_iterator()), 12);
    const Outcome done = Say(resume);
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.err, "tessavo-say: all 6 chapters are written already\n");
}

// A folder of books converted by GNU parallel as the README shows: a book that cannot be read fails with its
// own status in the job log without stopping the others; once mended, --resume-failed converts it alone.
TEST_F(TessavoSayTest, ALibraryOfBooksIsABatchJobForGnuParallel) {
    fs::create_directories(folder / "books");
    Write("books/a.md", "# One\n\nThe first book.\n");
    Write("books/b.txt", "The second book.");
    Write("books/c.epub", "no book at all");
    const std::string names = File("books/a.md") + "\n" + File("books/b.txt") + "\n" + File("books/c.epub") + "\n";
    const std::string command = std::string(TESSAVO_SAY) + " -q {} -o {.}.mp3";
    const auto convert = [&](const std::string& resume) {
        std::vector<std::string> arguments{"parallel", "-j1", "--joblog", File("books.log"), "--halt", "never"};
        if (!resume.empty()) arguments.push_back(resume);
        arguments.push_back(command);
        return RunProgram(arguments, names);
    };
    // The job log's exit status of each book, by its name.
    const auto statuses = [this] {
        std::map<std::string, std::string> found;
        std::ifstream log(folder / "books.log");
        std::string line;
        std::getline(log, line);  // the heading
        while (std::getline(log, line)) {
            std::vector<std::string> columns;
            std::istringstream fields(line);
            for (std::string column; std::getline(fields, column, '\t');) columns.push_back(column);
            if (columns.size() >= 9) found[fs::path(columns[8].substr(columns[8].rfind(' ') + 1)).stem()] = columns[6];
        }
        return found;
    };

    const ProgramRun first = convert("");
    EXPECT_EQ(first.status, 1) << "one job failed: " << first.err;
    EXPECT_EQ(statuses(), (std::map<std::string, std::string>{{"a", "0"}, {"b", "0"}, {"c", "3"}}));
    EXPECT_NE(first.err.find("cannot read " + File("books/c.epub") + ": not a zip archive"), std::string::npos);
    EXPECT_GT(Read(folder / "books/a.mp3").seconds, 0.5);
    EXPECT_GT(Read(folder / "books/b.mp3").seconds, 0.5);
    EXPECT_FALSE(fs::exists(folder / "books/c.mp3"));

    const auto converted = fs::last_write_time(folder / "books/a.mp3");
    ASSERT_EQ(RunProgram({"pandoc", File("books/a.md"), "-o", File("books/c.epub")}).status, 0);
    const ProgramRun again = convert("--resume-failed");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(statuses()["c"], "0");
    EXPECT_GT(Read(folder / "books/c.mp3").seconds, 0.5);
    EXPECT_EQ(fs::last_write_time(folder / "books/a.mp3"), converted) << "a book done is not done again";
}

}  // namespace

namespace {

// Without -o the text is heard (at the pace of a sound card); Ctrl+C stops it at once.
TEST_F(TessavoSayTest, WithoutAFileTheTextIsSpokenAloudUntilCtrlC) {
    const Outcome hello = Say({}, "Hello.");
    EXPECT_EQ(hello.status, 0) << hello.err;
    EXPECT_EQ(hello.err, "");

    std::string book;
    for (int i = 0; i < 100; ++i) book += "The ship left the harbour at dawn. ";
    Write("book.txt", book);
    // SDL's disk driver writes what is heard into a file at a sound card's pace: interrupted once sound comes.
    const fs::path heard = folder / "heard.raw";
    const Interrupted run = InterruptWhen(
        {File("book.txt")}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + heard.string()},
        [&] { return fs::exists(heard) && fs::file_size(heard) > 0; }, SIGINT);
    EXPECT_GT(fs::file_size(heard), 0u) << "it spoke";
    EXPECT_LT(run.ending, std::chrono::seconds(1));
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.status;
}

}  // namespace

namespace {

// flite's voices are chosen, written and heard like espeak-ng's.
TEST_F(TessavoSayTest, FliteVoicesAreUsedLikeAnyOther) {
    const std::string slt = "English (America) \u2014 slt, female (flite)";
    const Outcome listed = Say({"--list-voices"});
    EXPECT_NE(listed.out.find(slt), std::string::npos);
    ASSERT_EQ(Say({File("story.txt"), "--voice", slt, "-o", File("slt.wav")}).status, 0);
    const Outcome flac = Say({File("story.txt"), "--voice", slt, "-o", File("slt.flac"), "--rate", "-10"});
    ASSERT_EQ(flac.status, 0) << flac.err;
    const double seconds = Read(folder / "slt.wav").seconds;
    EXPECT_GT(seconds, 5);
    EXPECT_NEAR(Read(folder / "slt.flac").seconds / seconds, 3.0, 0.3);
    const Outcome aloud = Say({"--voice", slt}, "Hello.");
    EXPECT_EQ(aloud.status, 0) << aloud.err;
    // By its short name, with the text on the command line, as with espeak-ng and spd-say.
    EXPECT_NE(listed.out.find("  slt  "), std::string::npos) << "the short name is listed";
    const Outcome shortly = Say({"--voice", "slt", "-t", "Hello there.", "-o", File("short.wav")});
    ASSERT_EQ(shortly.status, 0) << shortly.err;
    EXPECT_GT(Read(folder / "short.wav").seconds, 0.3);
}

}  // namespace
