// Speech into a file by all the workers at once, against one worker alone.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/speech/file_speech.h"
#include "platform/synthesis/worker_pool.h"
#include "platform/speech/voice_catalogue.h"

using namespace speech;
using namespace std::chrono_literals;

namespace {

// Takes a file's speech as it comes: its samples counted, its words kept.
class Capture final : public SpeechDestination {
public:
    // Only the number of samples is kept, not the sound, while the words are appended in the order
    // the calls arrive, so marks_ also records the order of delivery.
    bool Take(std::vector<std::int16_t> samples, std::span<const speech::TextMark> words) override {
        std::lock_guard lock(mutex_);
        for (const auto& word : words) marks_.push_back(word);
        samples_ += static_cast<std::int64_t>(samples.size());
        return true;
    }
    void Failed(const std::string& why) override {
        std::lock_guard lock(mutex_);
        failure_ = why;
    }
    std::vector<speech::TextMark> marks_;
    std::string failure_;
    std::int64_t samples_ = 0;
    std::mutex mutex_;
};

synthesis::WorkerPool::Options WithWorkers(int workers) {
    auto options = synthesis::WorkerPool::DefaultOptions();
    options.workers = workers;
    return options;
}

// Polls until the speech is done, so the caller gets a finished capture. The pool is declared
// before the speech that uses it and so is destroyed after it.
std::shared_ptr<Capture> SpeakIntoCapture(int workers, const std::u16string& text) {
    synthesis::WorkerPool pool(WithWorkers(workers));
    const auto& voices = pool.Voices();
    const auto english =
        std::find_if(voices.begin(), voices.end(), [](auto& v) { return v.name == "English (America)"; });
    EXPECT_NE(english, voices.end());
    auto capture = std::make_shared<Capture>();
    auto speech = std::make_shared<FileSpeech>(pool, capture, 2 * workers);
    speech->Speak(text, {*english, 0, 100});
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!speech->Done()) {
        EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the file's speech never ended";
        std::this_thread::sleep_for(5ms);
    }
    return capture;
}

TEST(FileSpeechTest, AllWorkersAtOnceSpeakTheSameWordsInTheSameOrderAsOne) {
    std::u16string text;
    // Five times the piece length makes the text span several pieces. The letter changes with each
    // sentence and starts over after z: sentence 25 has z, sentence 26 has a again.
    for (int sentence = 0; text.size() < 5 * FileSpeech::kPieceLength; ++sentence)
        text += u"Sentence number " + std::u16string(1, char16_t(u'a' + sentence % 26)) +
                u" goes into the file, one piece after another.\n";
    const auto one = SpeakIntoCapture(1, text);
    const auto three = SpeakIntoCapture(3, text);
    // Two captures without words would agree with each other, so a fair number of words is
    // required first.
    ASSERT_GT(one->marks_.size(), 500u);
    // The loop indexes both lists by the length of the first, so unequal lengths must end the test
    // here.
    ASSERT_EQ(one->marks_.size(), three->marks_.size());
    for (std::size_t i = 0; i < one->marks_.size(); ++i) {
        ASSERT_EQ(one->marks_[i].position, three->marks_[i].position) << "word " << i;
        ASSERT_EQ(one->marks_[i].length, three->marks_[i].length) << "word " << i;
        // Sample positions are not compared between the runs, whose durations may differ slightly;
        // they must only never go backwards. Equal neighbours pass.
        if (i > 0) {
            ASSERT_GE(three->marks_[i].sample, three->marks_[i - 1].sample) << "word " << i;
        }
    }
    // As the marks are in order, the last one stands for them all: none lies past the end of the
    // sound.
    EXPECT_LE(three->marks_.back().sample, three->samples_);
    EXPECT_NEAR(static_cast<double>(three->samples_) / one->samples_, 1.0, 0.005) << "durations within 0.5 %";
}

}  // namespace
