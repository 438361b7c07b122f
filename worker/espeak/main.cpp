// tessavo-espeak-worker: espeak-ng in a process of its own, speaking for
// Tessavo over the socket it was started with (see worker/worker_loop.h).
#include "worker/espeak/espeak_engine.h"
#include "worker/worker_loop.h"

int main(int argc, char** argv) {
    EspeakEngine engine;
    return worker::RunWorker(engine, argc, argv);
}
