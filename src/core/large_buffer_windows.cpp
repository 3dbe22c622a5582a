#include "large_buffer.h"

#include <new>

namespace kl {

// The heap: Windows gives large pages only to a program granted the right
// to lock memory, which a player's program is not.
void* allocateLarge(std::size_t bytes) { return ::operator new(bytes == 0 ? 1 : bytes); }

void releaseLarge(void* memory, std::size_t) noexcept { ::operator delete(memory); }

void prepareForWriting(void*, std::size_t) noexcept {}

}  // namespace kl
