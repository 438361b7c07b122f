// tessavo-espeak-worker as the tests build it: espeak-ng's worker with the
// fault switches (fault_switches.h), in a folder of its own.
#include "tests/worker/fault_switches.h"
#include "worker/espeak/espeak_engine.h"

int main(int argc, char** argv) {
    EspeakEngine engine;
    FaultSwitches switches;
    return worker::RunWorker(engine, argc, argv, &switches);
}
