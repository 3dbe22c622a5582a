/*
 * Sorts a command's arguments into options, option values and plain arguments, and turns a failed
 * write to standard output into an exit code. A command walks its arguments with one index, which
 * take moves past the values it hands out. A refusal is thrown as UsageError, so parsing stops at
 * the first wrong argument.
 */
#include "args.h"

#include "commands.h"

#include <csignal>
#include <iostream>

namespace fishlog {

bool isOptionLike(const std::string& arg) { return arg.size() > 1 && arg.front() == '-'; }

void unknownOption(const std::string& arg) { throw UsageError("неизвестный параметр '" + arg + "'"); }

void takeLogArgument(const std::string& arg, std::optional<std::string>& logPath) {
    if (isOptionLike(arg)) unknownOption(arg);
    if (logPath) throw UsageError("лишний параметр '" + arg + "'");
    logPath = arg;
}

const std::string& plainArgument(const std::string& arg) {
    if (!arg.empty() && arg.front() == '-') unknownOption(arg);
    return arg;
}

std::span<const std::string> OptionValues::take(std::size_t& i, int count) {
    const std::string& option = args_[i];
    const auto n = static_cast<std::size_t>(count);
    // The last value sits at i + n, which must be a valid index: of three arguments, an option at
    // 1 can take one value but not two, since 1 + 2 = 3.
    if (i + n >= args_.size()) {
        throw UsageError(option + ": " + (count == 1 ? "не указано значение" : "нужны два значения"));
    }
    if (!seen_.insert(option).second) throw UsageError(option + " указан дважды");
    // A view into the caller's arguments, not a copy: it holds only while that vector is alive and
    // unchanged.
    const std::span<const std::string> values(&args_[i + 1], n);
    for (const std::string& value : values) {
        if (value.empty()) throw UsageError(option + ": пустое значение");
        if (value.front() == '-') {
            throw UsageError(option + ": значение '" + value + "' начинается с «-»");
        }
    }
    i += n;
    return values;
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
