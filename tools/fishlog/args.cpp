#include "args.h"

#include "commands.h"

#include <csignal>
#include <iostream>

namespace fishlog {

bool isOptionLike(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

void unknownOption(const std::string& arg) { throw UsageError("неизвестный параметр '" + arg + "'"); }

const std::string& plainArgument(const std::string& arg) {
    if (!arg.empty() && arg.front() == '-') unknownOption(arg);
    return arg;
}

void keepRunningOnClosedPipe() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool outputFailed() { return !std::cout.good(); }

int finishOutput(int code) {
    std::cout.flush();
    if (!outputFailed()) return code;
    printError("fishlog: не удаётся записать стандартный вывод");
    return kDataError;
}

}  // namespace fishlog
