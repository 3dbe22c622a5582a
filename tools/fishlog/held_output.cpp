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
        direct_->write(memory_.data(), memory_.size());
        memory_.clear();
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
    const std::size_t written = std::fwrite(memory_.data(), 1, memory_.size(), file_);
    inFile_ += written;
    memory_.erase(0, written);
    if (!memory_.empty()) fileClosed_ = true;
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
    out.write(memory_.data(), static_cast<std::streamsize>(memory_.size()));
}

}  // namespace fishlog
