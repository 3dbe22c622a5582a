#include "large_buffer.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace kl {
namespace {

// Below this the ordinary heap does as well.
constexpr std::size_t kLargeFrom = std::size_t{4} << 20;

}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeFrom) return ::operator new(bytes);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without large pages nothing changes
#endif
    return memory;
}

void releaseLarge(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kLargeFrom) {
        ::operator delete(memory);
        return;
    }
    munmap(memory, bytes);
}

void prepareForWriting(void* memory, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
    // Whole pages inside the memory; a system without the advice refuses it, and nothing changes.
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    static_cast<void>(memory);
    static_cast<void>(bytes);
#endif
}

}  // namespace kl
