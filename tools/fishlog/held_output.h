#pragma once

#include "standard_output.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace fishlog {

// Text for standard output that may yet be withdrawn: a command whose
// output is all or nothing gathers it here and sends it only once nothing
// can stop it any more. One MiB stays in memory; beyond that the text goes
// to an unnamed temporary file, so that what is held costs no memory
// whatever its length. Where no temporary file can be had, or it fills up,
// the rest stays in memory.
//
// Where standard output is a file of its own (see standardOutputFile), the
// text goes there at once instead, and is cut away again unless sent.
class HeldOutput {
public:
    explicit HeldOutput(std::unique_ptr<OutputFile> direct = nullptr)
        : direct_(std::move(direct)), memory_(kInMemory + 4096, '\0') {}
    ~HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    // Holds text and a line end after it.
    void appendLine(std::string_view text) {
        // Copied into room already there: a line is about a hundred bytes,
        // and a string's append and push_back cost as much again in checks.
        if (text.size() >= memory_.size() - held_) makeRoom(text.size() + 1);
        char* at = memory_.data() + held_;
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = '\n';
        held_ += text.size() + 1;
        if (held_ >= kInMemory) moveOut();
    }

    // Holds bytes as they are, line ends and all.
    void append(std::string_view bytes) {
        if (bytes.size() > memory_.size() - held_) makeRoom(bytes.size());
        std::memcpy(memory_.data() + held_, bytes.data(), bytes.size());
        held_ += bytes.size();
        if (held_ >= kInMemory) moveOut();
    }

    // Writes everything held to standard output, in order. A temporary file
    // that cannot be read back throws.
    void send();

private:
    static constexpr std::size_t kInMemory = std::size_t{1} << 20;
    void moveOut();
    void makeRoom(std::size_t bytes);

    std::unique_ptr<OutputFile> direct_;
    bool sent_ = false;
    std::string memory_;  // its first held_ bytes are the text
    std::size_t held_ = 0;
    std::FILE* file_ = nullptr;
    std::uint64_t inFile_ = 0;
    bool fileClosed_ = false;  // none to be had, or full: the rest stays in memory
};

}  // namespace fishlog
