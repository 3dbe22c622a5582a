#pragma once

#include "errors.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kl {

// Reads a whole file as bytes; throws CannotOpenFile, whose message is the
// notice the user sees.
std::string readWholeFile(const std::filesystem::path& path);

// What the system says of a regular file without reading it: enough to
// tell that it has not been written to since it was last looked at. Times
// are nanoseconds since 1970; changed is the time of the last change of
// the file's data or of its times, which POSIX lets no program set, so a
// modification time put back after a change in place still shows.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileStamp&) const = default;
};

// A log opened for reading, from where it stands to its end. A regular
// file is read to its end too, whatever size it gave; a pipe, a FIFO or
// standard input is a stream read until its writer closes it. Anything else
// (a folder, a device, a socket) cannot be opened.
class LogSource {
public:
    enum class Accept {
        RegularFiles,     // a stream could keep the reader waiting for ever
        FilesAndStreams,  // for a user who named the stream himself
    };
    // Throws CannotOpenFile. A FIFO the user named waits here for its writer.
    static LogSource open(const std::filesystem::path& path, Accept accept);
    // Read from where it stands: a file redirected to it may have been read
    // in part already.
    static LogSource standardInput();
    // A stream whose bytes come from read (0 at its end), for tests that
    // hand a log over in pieces of their choosing.
    static LogSource fromReader(std::function<std::size_t(char* into, std::size_t max)> read);

    LogSource(LogSource&& other) noexcept;
    LogSource& operator=(LogSource&&) = delete;
    LogSource(const LogSource&) = delete;
    ~LogSource();

    // The size a regular file gave when it was opened; 0 for a stream. Only
    // a hint: a file under /proc says 0 and a growing one goes on.
    std::uint64_t size() const { return size_; }
    // A regular file's stamp as it was opened; a stream has none.
    const std::optional<FileStamp>& stamp() const { return stamp_; }
    // Up to max bytes; 0 only at the end. Throws CannotOpenFile when the
    // system refuses to read.
    std::size_t read(char* into, std::size_t max);
    // Moves to offset from the start (regular files only).
    void seek(std::uint64_t offset);

    // A file opened by name, regular, read from its start: it can be read
    // in pieces at once, through readAt. Standard input, even redirected
    // from a file, and streams are read only in order.
    bool readsInPieces() const { return regular_ && owned_ && !reader_; }
    // Up to max bytes from offset, without moving where read() stands; 0
    // only at the end. Safe from several threads at once. Throws
    // CannotOpenFile when the system refuses to read.
    std::size_t readAt(std::uint64_t offset, char* into, std::size_t max) const;

private:
    LogSource() = default;
    // A descriptor, or a Windows handle as its number (see log_source_platform.h).
    std::intptr_t handle_ = -1;
    std::function<std::size_t(char*, std::size_t)> reader_;
    bool owned_ = true;
    bool regular_ = false;
    std::uint64_t size_ = 0;
    std::optional<FileStamp> stamp_;
};

// Whether a and b are one file however each is spelt: another form of the
// path, a symbolic link or a hard link to it. Asked of the file system (the
// device and inode, or on Windows the volume and file index), never of the
// names; false when either cannot be looked at.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// A path as UTF-8 text, as it was given.
std::string pathToUtf8(const std::filesystem::path& path);
// A path as UTF-8 text in the form its system writes it, for a message the
// user reads: a Qt dialog hands out "C:/Users/…", which a Windows user knows
// as "C:\Users\…".
std::string pathForMessage(const std::filesystem::path& path);

// Folder separators in path texts: on Windows "\" and "/" both count,
// elsewhere "/". folderSeparator() is the one this platform writes.
bool isFolderSeparator(char c);
char folderSeparator();
// A drive letter and its colon alone ("Z:"): on Windows that drive's current
// folder, which a separator after it would make the drive's root instead.
// Never so elsewhere.
bool isDriveAlone(std::string_view text);
std::filesystem::path utf8ToPath(std::string_view text);

}  // namespace kl
