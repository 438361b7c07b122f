// What reading Chinese as a careful reader says it costs an export: a
// 20,000-character Chinese text (the sentences of mandarin_polyphones.txt)
// with a number, date, price, unit or telephone number every 20 characters,
// planned as espeak-ng's worker plans it (pieces of a file's length, numbers
// in words, the Mandarin front end's pinyin, Latin runs found), against the
// export of the same text with "Chinese (Mandarin, latin as English)" by all
// workers: the plan's time as a share of the export's wall time and of its
// CPU time; and the first plan, with the table not yet in memory.
// Run: SDL_AUDIODRIVER=dummy build/bench/chinese_reading_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/process_memory.h"
#include "engine/the_engine.h"
#include "platform/automation/utf.h"
#include "platform/platform.h"
#include "platform/process/helper_folder.h"
#include "platform/speech/file_speech.h"
#include "platform/speech/text_chunks.h"
#include "platform/synthesis/synthesis_service.h"
#include "worker/espeak/reading_plan.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kCharacters = 20000;
constexpr std::size_t kEvery = 20;

// The benchmark's sentences without their marks, one after another.
std::u16string Prose() {
    std::ifstream in(TESSAVO_POLYPHONE_SENTENCES);
    std::u16string prose;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        for (std::size_t at; (at = line.find('[')) != std::string::npos;) {
            const std::size_t equals = line.find('=', at), close = line.find(']', at);
            line = line.substr(0, at) + line.substr(at + 1, equals - at - 1) + line.substr(close + 1);
        }
        prose += automation::Utf8ToUtf16(line);
    }
    return prose;
}

// What the plan is made with: the table beside the workers, no pronunciations of the user's.
class BenchSources final : public ReadingSources {
public:
    const language::PronunciationList& Pronunciations() override { return list_; }
    const chinese::ReadingTable& Mandarin() override {
        if (!table_) table_ = std::make_unique<chinese::ReadingTable>(process::HelperFolder() / "mandarin.table");
        return *table_;
    }
    const chinese::ReadingTable& Cantonese() override {
        if (!cantonese_)
            cantonese_ = std::make_unique<chinese::ReadingTable>(process::HelperFolder() / "cantonese.table");
        return *cantonese_;
    }
    std::span<const chinese::UserWord> MandarinWords() override { return {}; }

private:
    language::PronunciationList list_;
    std::unique_ptr<chinese::ReadingTable> table_, cantonese_;
};

std::u16string ChineseWithNumbers() {
    const std::u16string prose = Prose();
    const std::u16string numbers[] = {u"3.14",  u"2024年", u"50%",         u"¥5.20", u"10:30",
                                      u"3-5天", u"-5°C",   u"13812345678", u"1,234", u"100km/h"};
    std::u16string text;
    for (std::size_t i = 0; text.size() < kCharacters; ++i) {
        const std::size_t at = (i * 13) % (prose.size() - kEvery);
        text += prose.substr(at, kEvery - 2);
        text += numbers[i % std::size(numbers)];
        text += i % 4 == 3 ? u"。" : u"，";
    }
    return text;
}

// Seconds the worker's plan takes over @p text, cut into a file's pieces as the export cuts it.
double PlanSeconds(const std::u16string& text, ReadingSources& sources) {
    const Clock::time_point start = Clock::now();
    std::size_t runs = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = speech::ChunkEnd(text, at, speech::FileSpeech::kPieceLength);
        runs += PlanReading("sit/cmn", std::u16string_view(text).substr(at, end - at), sources).runs.size();
        at = end;
    }
    if (runs == 0) std::abort();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds a process has used: utime and stime, fields 14 and 15 of /proc/<pid>/stat.
double ProcessCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    if (line.empty()) return 0;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double WorkersCpuSeconds() {
    double seconds = 0;
    for (pid_t worker : synthesis::TheSynthesis().WorkerIds()) seconds += ProcessCpuSeconds(worker);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::u16string text = ChineseWithNumbers();
    BenchSources sources;
    const double firstSeconds = PlanSeconds(text, sources);
    if (!sources.Mandarin().Usable()) {
        std::fprintf(stderr, "chinese_reading_bench: %s\n", sources.Mandarin().Problem().c_str());
        return 2;
    }
    std::vector<double> plans;
    for (int run = 0; run < 20; ++run) plans.push_back(PlanSeconds(text, sources));
    const double rulesSeconds = bench::Median(plans);

    PlatformInitialize();
    CreateTheEngine();
    theEngine->SelectVoice("Chinese (Mandarin, latin as English)");
    const fs::path wave = fs::temp_directory_path() / ("chinese-reading-bench-" + std::to_string(getpid()) + ".wav");
    const std::string utf8 = automation::Utf16ToUtf8(text);
    std::vector<double> walls, cpus;
    for (int run = 0; run < runs; ++run) {
        const double cpuBefore = WorkersCpuSeconds();
        const Clock::time_point start = Clock::now();
        if (theEngine->ExportWave(wave.string(), utf8) != 1) {
            std::fprintf(stderr, "chinese_reading_bench: the export failed\n");
            return 2;
        }
        walls.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        cpus.push_back(WorkersCpuSeconds() - cpuBefore);
    }
    ReleaseEngine();
    PlatformUninitialize();
    const fs::path textFile =
        fs::temp_directory_path() / ("chinese-reading-bench-" + std::to_string(getpid()) + ".txt");
    std::ofstream(textFile) << utf8;
    const fs::path say = fs::read_symlink("/proc/self/exe").parent_path() / ".." / "cli" / "tessavo-say";
    const MeasuredRun run = RunMeasured({say, "--quiet", "--voice", "zh", textFile, "-o", wave});
    if (!run.succeeded) {
        std::fprintf(stderr, "chinese_reading_bench: tessavo-say failed\n");
        return 2;
    }
    fs::remove(textFile);
    fs::remove(wave);

    const double wall = bench::Median(walls), cpu = bench::Median(cpus);
    std::printf("%zu Chinese characters, a number every %zu: the plan %.1f ms (median of 20), the first %.1f ms\n",
                text.size(), kEvery, rulesSeconds * 1000, firstSeconds * 1000);
    std::printf("export with all workers: %.2f s wall, %.2f s CPU in the workers (median of %d)\n", wall, cpu, runs);
    std::printf("the plan's share: %.2f %% of the export's wall time, %.2f %% of its CPU time\n",
                100 * rulesSeconds / wall, 100 * rulesSeconds / cpu);
    std::printf(
        "tessavo-say --voice zh into a WAV file: %.2f s CPU with its workers (the plan %.2f %% of it), "
        "peak summed PSS %.1f MB\n",
        run.cpuSeconds, 100 * rulesSeconds / run.cpuSeconds, run.megabytes);
    return 0;
}
