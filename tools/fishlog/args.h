#pragma once

// What every command does with its command line and its output, so that no
// command reads a misspelt option as a file or hides a failed write.

#include "commands.h"

#include <optional>
#include <set>
#include <span>
#include <string>

namespace fishlog {

// An argument that can only have been meant as an option: it begins with "-"
// and is not a lone "-", which stands for standard input where a command
// takes LOG. A file whose name begins with "-" is written "./-name".
bool isOptionLike(const std::string& arg);

// Throws the usage error for an argument that is not an option of this
// command; the message names it.
[[noreturn]] void unknownOption(const std::string& arg);

// Any other argument of a command that takes LOG: an option the command
// does not know is a usage error, the first plain argument is the log, and
// a second one is a usage error.
void takeLogArgument(const std::string& arg, std::optional<std::string>& logPath);

// A positional argument that is not LOG (a workbook, a folder, a name): a lone
// "-" means nothing there and is refused like any other unknown option.
const std::string& plainArgument(const std::string& arg);

// Reads the values of a command's options, each option at most once. A
// value is never empty and never begins with "-": "--output -x" is far more
// likely a forgotten value than a file meant to be named "-x", and a file
// that is really meant is written "./-x". Neither is ever "-" for standard
// input or output: only LOG takes that.
class OptionValues {
public:
    explicit OptionValues(const Args& args) : args_(args) {}
    // The count values after the option at args[i]; i is left on the last.
    // A missing, repeated, empty or dash value is a UsageError naming the
    // option.
    std::span<const std::string> take(std::size_t& i, int count);

private:
    const Args& args_;
    std::set<std::string> seen_;
};

// Output that cannot be written (a full disk, a reader that went away) must
// end in an error, never in silence. Call first thing in main: a closed pipe
// then fails the write instead of killing the process.
void keepRunningOnClosedPipe();

// Flushes standard output. When any of it could not be written, prints one
// line to standard error and gives the data error; otherwise gives code.
int finishOutput(int code);

// Standard output has failed: nothing more written there can arrive.
bool outputFailed();

}  // namespace fishlog
