#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kl {

enum class LogChange {
    Unchanged,  // nothing new, or only a line whose end has not come yet
    Grown,      // whole lines were appended; they are in LogCheck::newLines
    Shrunk,     // the file is shorter than what was read
    Rewritten,  // the part already read is no longer what it was
    Vanished,   // the file is gone or cannot be read
};

struct LogCheck {
    LogChange change = LogChange::Unchanged;
    std::string newLines;  // Grown only: the appended bytes up to and including the last LF
};

// The file side of following a log while the game writes it: what of the
// file has been read, and on each check what became of the file since.
//
// A check reads the new bytes and two windows of at most kWindow bytes, the
// first and the last of the part read; so it costs time in proportion to
// what was appended, not to the log. The windows are what tells an append
// from a rewrite: the game either appends to its log or writes it anew, and
// a new log that is at least as long and agrees with the old one in its
// first and last kWindow bytes (the newest catch's date and time among them)
// does not happen. Hashing the whole part read would catch edits in the
// middle too, but checking such a hash means reading the whole log again on
// every check.
class LogFollow {
public:
    static constexpr std::size_t kWindow = 4096;

    // Starts from a load of path that read exactly the bytes loaded.
    LogFollow(std::filesystem::path path, std::string_view loaded);

    // Looks at the file. After Grown the new lines count as read; after any
    // other change nothing moves, and a new LogFollow starts from a reload.
    LogCheck check();

    const std::filesystem::path& path() const { return path_; }
    // How many bytes from the file's start have been read.
    std::uint64_t consumed() const { return consumed_; }

private:
    void remember(std::string_view tail);

    std::filesystem::path path_;
    std::uint64_t consumed_ = 0;
    // The load took a last line that had no line end yet; when the file
    // grows that line is being finished, and only a reload shows it whole.
    bool openLastLine_ = false;
    std::string head_;  // the first bytes read, at most kWindow
    std::string tail_;  // the last bytes read, at most kWindow
};

}  // namespace kl
