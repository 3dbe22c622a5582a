#include "large_buffer.h"

#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kl {
namespace {

// Below this the ordinary heap does as well.
constexpr std::size_t kLargeFrom = std::size_t{4} << 20;

}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
#ifdef __linux__
    if (bytes >= kLargeFrom) {
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without large pages nothing changes
        return memory;
    }
#endif
    return ::operator new(bytes);
}

void releaseLarge(void* memory, std::size_t bytes) noexcept {
    if (!memory) return;
    if (bytes == 0) bytes = 1;
#ifdef __linux__
    if (bytes >= kLargeFrom) {
        munmap(memory, bytes);
        return;
    }
#endif
    ::operator delete(memory);
}

}  // namespace kl
