#pragma once

/**
 * The program's life, from the runtime coming up to it going down:
 * runtime up, current folder to the program's own, theEngine, the window,
 * the event loop until the window is closed, ReleaseEngine, runtime down.
 *
 * Returns the process's exit code: 0, or -1 when the window cannot be
 * created (then one line on standard error says why, and ReleaseEngine does
 * not run). The command line is not looked at.
 */
int TessavoMain(int argc, char** argv);
