// FillVoiceList against the real speech service: theEngine's voice
// collection is fetched anew and every description read, then the list is
// filled. Run: QT_QPA_PLATFORM=offscreen build/bench/voice_list_bench
#include <benchmark/benchmark.h>

#include <QApplication>

#include "engine/the_engine.h"
#include "platform/platform.h"
#include "ui/main_window.h"
#include "ui/startup.h"

namespace {

void BM_FillVoiceList(benchmark::State& state) {
    MainWindow window;
    for (auto _ : state) FillVoiceList(window);
}
BENCHMARK(BM_FillVoiceList)->Unit(benchmark::kMillisecond);

void BM_ListVoices(benchmark::State& state) {
    TextList voices;
    for (auto _ : state) theEngine->ListVoices(voices);
    state.counters["voices"] = static_cast<double>(voices.size());
}
BENCHMARK(BM_ListVoices)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    PlatformInitialize();
    CreateTheEngine();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseEngine();
    PlatformUninitialize();
    return 0;
}
