#include "large_buffer.h"

#include <new>

#include <sys/mman.h>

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

}  // namespace kl
