#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace fishlog {

// Standard output when it is a file of its own, written directly and cut
// back to where it began if the command's output is withdrawn: a command
// whose output is all or nothing then need not hold its text aside first.
// Each system's half is in standard_output_<system>.cpp.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // False when the system took less than all of it.
    virtual bool write(const char* text, std::size_t size) = 0;
    // Cuts the file back to where it ended when it was opened.
    virtual void withdraw() noexcept = 0;
};

// Standard output as such a file when it is a regular file that ends where
// the output begins, and is not the log the command reads (logPath; "-" is
// standard input): lines written while the log is read would be read again.
// Nothing otherwise, and the output is held aside as before.
std::unique_ptr<OutputFile> standardOutputFile(const std::string& logPath);

}  // namespace fishlog
