/*
 * Passes the command line on; TessavoMain's result becomes the exit code.
 */
#include "app/tessavo_main.h"

int main(int argc, char** argv) { return TessavoMain(argc, argv); }
