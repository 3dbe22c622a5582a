#include "held_output.h"

#include <algorithm>
#include <iostream>
#include <stdexcept>

namespace fishlog {

HeldOutput::~HeldOutput() {
    if (file_) std::fclose(file_);
    if (direct_ && !sent_) direct_->withdraw();
}

void HeldOutput::moveOut() {
    if (direct_) {
        // A refused write loses its text, as a failing std::cout would.
        direct_->write(memory_.data(), held_);
        held_ = 0;
        return;
    }
    if (fileClosed_) return;
    if (!file_) {
        // Removed by the system when it is closed, or when the process ends
        // however it ends.
        file_ = std::tmpfile();
        if (!file_) {
            fileClosed_ = true;
            return;
        }
        // Whole pieces go out at once: no second buffer is needed.
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    const std::size_t written = std::fwrite(memory_.data(), 1, held_, file_);
    inFile_ += written;
    held_ -= written;
    std::memmove(memory_.data(), memory_.data() + written, held_);
    if (held_ > 0) fileClosed_ = true;
}

void HeldOutput::makeRoom(std::size_t bytes) {
    if (held_ > 0) moveOut();
    // A line longer than the room, or text that has nowhere else to go.
    if (bytes > memory_.size() - held_) memory_.resize(std::max(2 * memory_.size(), held_ + bytes));
}

void HeldOutput::send() {
    sent_ = true;
    std::ostream& out = std::cout;
    if (direct_) {
        // Anything std::cout holds would otherwise land after this.
        out.flush();
        moveOut();
        return;
    }
    if (file_ && inFile_ > 0) {
        std::rewind(file_);
        std::string piece(std::size_t{1} << 20, '\0');
        for (std::uint64_t left = inFile_; left > 0;) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
            const std::size_t got = std::fread(piece.data(), 1, want, file_);
            if (got == 0) throw std::runtime_error("Не удаётся прочитать временный файл выборки");
            out.write(piece.data(), static_cast<std::streamsize>(got));
            left -= got;
        }
    }
    out.write(memory_.data(), static_cast<std::streamsize>(held_));
}

}  // namespace fishlog
