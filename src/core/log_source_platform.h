#pragma once

// The few calls a log source makes of the system, behind LogSource, which
// decides everything else once for every system: what kinds of file it
// takes, how a read that was interrupted is tried again, what standard input
// is, the stamp it keeps for following. Each system's file holds only these.

#include "file_io.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace kl::log_source {

// A descriptor, or a Windows handle as its number; kNoHandle is neither.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class Kind {
    Regular,  // a file on a disk
    Stream,   // a pipe or a FIFO: read until its writer closes it
    Other,    // a folder, a device, a socket, or what the system will not say
};

struct Description {
    Kind kind = Kind::Other;
    std::uint64_t size = 0;          // a regular file's, as the system gives it
    std::optional<FileStamp> stamp;  // a regular file's, where the system tells
};

// What the path names, asked without opening it, since opening a device can
// act on it. nullopt: only the opened file can tell.
std::optional<Kind> kindOfPath(const std::filesystem::path& path);

// Opens for reading, so that the game may go on writing, replacing or
// deleting the log meanwhile. waitForWriter: a FIFO waits here for its
// writer; otherwise nothing waits, until reads are made to (readsWait).
// kNoHandle when the system refuses.
Handle openForReading(const std::filesystem::path& path, bool waitForWriter);
// Undoes a non-waiting open for a file found to be one that can be read.
bool readsWait(Handle handle);
Description describe(Handle handle);
Handle standardInput();
// Where a read would begin: the bytes before it were read by someone else.
std::optional<std::uint64_t> position(Handle handle);
bool seekTo(Handle handle, std::uint64_t offset);
void close(Handle handle);

// A read of one call: up to max bytes, fewer whenever the system has fewer
// at hand, 0 only at the end.
inline constexpr std::ptrdiff_t kInterrupted = -2;  // by a signal: nothing read, ask again
inline constexpr std::ptrdiff_t kFailed = -1;
std::ptrdiff_t readSome(Handle handle, char* into, std::size_t max);
// The same at offset from a regular file's start, leaving where read stands
// as it was: several threads may read one file this way at once.
std::ptrdiff_t readSomeAt(Handle handle, std::uint64_t offset, char* into, std::size_t max);

// How many processors this process may run on: fewer than the machine has
// when it was started on some of them (taskset, start /affinity). At least 1.
unsigned usableProcessors();

// The file the path names, however it is spelt, as FileStamp holds it.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const Identity&) const = default;
};
std::optional<Identity> identityOf(const std::filesystem::path& path);

}  // namespace kl::log_source
