#pragma once

// What every command does with its command line and its output, so that no
// command reads a misspelt option as a file or hides a failed write.

#include <string>

namespace fishlog {

// An argument that can only have been meant as an option: it begins with "-"
// and is not a lone "-", which stands for standard input where a command
// takes LOG. A file whose name begins with "-" is written "./-name".
bool isOptionLike(const std::string& arg);

// Throws the usage error for an argument that is not an option of this
// command; the message names it.
[[noreturn]] void unknownOption(const std::string& arg);

// A positional argument that is not LOG (a workbook, a folder, a name): a lone
// "-" means nothing there and is refused like any other unknown option.
const std::string& plainArgument(const std::string& arg);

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
