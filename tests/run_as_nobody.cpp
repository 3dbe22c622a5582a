// Runs a command as the user "nobody" when started as root, and as the
// calling user otherwise: the command-line tests' way to meet a refusal that
// root would never be shown.

#include "as_nobody.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: run_as_nobody COMMAND [ARG...]\n", stderr);
        return 125;
    }
    if (runningAsRoot() && !dropToNobody()) {
        std::fputs("run_as_nobody: cannot drop to nobody\n", stderr);
        return 125;
    }
    ::execvp(argv[1], argv + 1);
    std::perror("run_as_nobody");
    return 127;
}
