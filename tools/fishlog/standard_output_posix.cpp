#include "standard_output.h"

#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fishlog {
namespace {

class PosixOutputFile final : public OutputFile {
public:
    explicit PosixOutputFile(off_t start) : start_(start) {}

    bool write(const char* text, std::size_t size) override {
        while (size > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, text, size);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            text += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    void withdraw() noexcept override {
        // The position goes back too: standard error may share it (2>&1),
        // and a message written after the cut would leave a hole before it.
        if (::ftruncate(STDOUT_FILENO, start_) == 0) ::lseek(STDOUT_FILENO, start_, SEEK_SET);
    }

private:
    off_t start_;
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::unique_ptr<OutputFile> standardOutputFile(const std::string& logPath) {
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) return nullptr;
    struct stat log {};
    const bool logKnown = logPath == "-" ? ::fstat(STDIN_FILENO, &log) == 0
                                         : ::stat(kl::utf8ToPath(logPath).c_str(), &log) == 0;
    if (logKnown && sameFile(out, log)) return nullptr;
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return nullptr;
    // Appended output starts at the end whatever the position says; other
    // output is cut back only where nothing stood after it.
    const off_t start = (flags & O_APPEND) ? out.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (start < 0 || start != out.st_size) return nullptr;
    return std::make_unique<PosixOutputFile>(start);
}

}  // namespace fishlog
