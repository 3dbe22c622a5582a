#pragma once

#include <cstddef>
#include <memory>

namespace kl {

// Memory for the buffers of a loaded log, which run to a hundred megabytes.
// Where the system offers large pages they are asked for: touching such a
// buffer for the first time then costs a few hundred page faults instead
// of tens of thousands, which is most of the kernel's share of a load.
void* allocateLarge(std::size_t bytes);
void releaseLarge(void* memory, std::size_t bytes) noexcept;

// For memory about to be written in order, a piece at a time: makes the
// pages of one piece ready at once where the system can, which costs far
// less than meeting them one by one as they are first written.
void prepareForWriting(void* memory, std::size_t bytes) noexcept;

struct LargeDeleter {
    std::size_t bytes = 0;
    void operator()(char* memory) const noexcept { releaseLarge(memory, bytes); }
};
using LargeBytes = std::unique_ptr<char[], LargeDeleter>;

// Uninitialised bytes, to be overwritten at once.
inline LargeBytes makeLargeBytes(std::size_t bytes) {
    return LargeBytes(static_cast<char*>(allocateLarge(bytes)), LargeDeleter{bytes});
}

}  // namespace kl
