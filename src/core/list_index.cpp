#include "list_index.h"

#include <cstdint>
#include <cstring>

namespace kl {

ListIndex::ListIndex(std::span<const std::string_view> list) : list_(list) {
    std::size_t size = 16;
    while (size < list.size() * 4) size *= 2;
    slots_.assign(size, -1);
    mask_ = size - 1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t slot = hash(list[i]) & mask_;
        bool known = false;
        while (slots_[slot] >= 0) {
            if (list_[static_cast<std::size_t>(slots_[slot])] == list[i]) {
                known = true;  // an equal entry earlier in the list keeps the place
                break;
            }
            slot = (slot + 1) & mask_;
        }
        if (!known) slots_[slot] = static_cast<int>(i);
    }
}

// Reads at most sixteen bytes whatever the length: both ends of a text tell
// the entries apart (lure variants differ in their last byte), and a rare
// clash only costs one more comparison.
std::size_t ListIndex::hash(std::string_view text) {
    const std::size_t n = text.size();
    std::uint64_t head = 0, tail = 0;
    if (n >= 8) {
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&tail, text.data() + n - 8, 8);
    } else {
        for (std::size_t i = 0; i < n; ++i) head = (head << 8) | static_cast<unsigned char>(text[i]);
    }
    std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ n) * 0xFF51AFD7ED558CCDull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

}  // namespace kl
