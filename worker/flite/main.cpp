// tessavo-flite-worker: flite's English voices in a process of their own,
// speaking for Tessavo over the socket it was started with (see worker/worker_loop.h).
#include "worker/flite/flite_engine.h"
#include "worker/worker_loop.h"

int main(int argc, char** argv) {
    FliteEngine engine;
    return worker::RunWorker(engine, argc, argv);
}
