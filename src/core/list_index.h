#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace kl {

// Position of a text in a reference list that lives as long as the program,
// the first equal entry winning, or -1. A flat open-addressing table: a
// million look-ups have to fit in a few milliseconds, and a node-based map
// spends most of that chasing pointers.
class ListIndex {
public:
    explicit ListIndex(std::span<const std::string_view> list);
    int find(std::string_view text) const {
        for (std::size_t slot = hash(text) & mask_;; slot = (slot + 1) & mask_) {
            const int entry = slots_[slot];
            if (entry < 0 || list_[static_cast<std::size_t>(entry)] == text) return entry;
        }
    }

private:
    static std::size_t hash(std::string_view text);

    std::span<const std::string_view> list_;
    std::vector<int> slots_;
    std::size_t mask_ = 0;
};

}  // namespace kl
