// vm_databuild build DIR [--seeds DIR] | check DIR
#include "tools/databuild.h"
#include <cstdio>
#include <cstring>

// Turns the command line into one build or check run and an exit code: 0 for success, 1 for a
// failed run, 2 with the usage text otherwise.
int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "build") == 0) {
        const char* seeds = (argc >= 5 && strcmp(argv[3], "--seeds") == 0) ? argv[4] : "";
        return DbBuildAll(argv[2], seeds) == 0 ? 0 : 1;
    }
    if (argc == 3 && strcmp(argv[1], "check") == 0) {
        return DbCheck(argv[2]) == 0 ? 0 : 1;
    }
    fprintf(stderr, "usage: vm_databuild build DIR [--seeds DIR]\n       vm_databuild check DIR\n");
    return 2;
}
