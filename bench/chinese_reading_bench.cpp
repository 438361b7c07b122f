// What reading Chinese numbers as words costs an export: a 20,000-character
// Chinese text with a number, date, price, unit or telephone number every
// 20 characters, rewritten as the workers rewrite it (pieces of a file's
// length, numbers in words, Latin runs found), against the export of the
// same text with "Chinese (Mandarin, latin as English)" by all workers: the
// rules' time as a share of the export's wall time and of its CPU time.
// Run: SDL_AUDIODRIVER=dummy build/bench/chinese_reading_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "engine/the_engine.h"
#include "platform/automation/utf.h"
#include "platform/language/chinese_reading.h"
#include "platform/language/latin_runs.h"
#include "platform/platform.h"
#include "platform/speech/file_speech.h"
#include "platform/speech/text_chunks.h"
#include "platform/synthesis/synthesis_service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kCharacters = 20000;
constexpr std::size_t kEvery = 20;

std::u16string ChineseWithNumbers() {
    const std::u16string prose = u"我们今天在公园里散步看到很多人在跑步和下棋孩子们放风筝老人们聊天天气很好";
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

// Seconds the reading rules take over @p text, cut into a file's pieces as the export cuts it.
double RulesSeconds(const std::u16string& text) {
    const Clock::time_point start = Clock::now();
    std::size_t spoken = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = speech::ChunkEnd(text, at, speech::FileSpeech::kPieceLength);
        const language::RewrittenText rewritten = language::ReadNumbersInChinese(
            std::u16string_view(text).substr(at, end - at), language::ChineseVariety::Mandarin);
        spoken += language::FindLatinRuns(rewritten.Spoken()).size();
        at = end;
    }
    if (spoken == 0) std::abort();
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
    std::vector<double> rules;
    for (int run = 0; run < 20; ++run) rules.push_back(RulesSeconds(text));
    const double rulesSeconds = bench::Median(rules);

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
    fs::remove(wave);
    ReleaseEngine();
    PlatformUninitialize();

    const double wall = bench::Median(walls), cpu = bench::Median(cpus);
    std::printf("%zu Chinese characters, a number every %zu: reading rules %.1f ms\n", text.size(), kEvery,
                rulesSeconds * 1000);
    std::printf("export with all workers: %.2f s wall, %.2f s CPU in the workers (median of %d)\n", wall, cpu, runs);
    std::printf("the rules' share: %.2f %% of the export's wall time, %.2f %% of its CPU time\n",
                100 * rulesSeconds / wall, 100 * rulesSeconds / cpu);
    return 0;
}
