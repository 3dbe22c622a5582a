#include "text_dictionary.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

namespace kl {
namespace {

std::uint64_t load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

std::uint32_t load32(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// The key of every dictionary's hash, drawn once per process: a log made to
// flood the table with names of one hash would have to know it.
struct HashKey {
    std::uint64_t k0;
    std::uint64_t k1;
};

const HashKey& hashKey() {
    static const HashKey key = [] {
        std::random_device device;
        auto word = [&device] { return (std::uint64_t{device()} << 32) ^ device(); };
        const std::uint64_t k0 = word();
        return HashKey{k0, word()};
    }();
    return key;
}

}  // namespace

// SipHash-1-3 under the process's key: short names cost a few rounds, and
// without the key no set of names can be chosen to share a hash.
std::uint32_t keyedTextHash(std::string_view text) {
    const HashKey& key = hashKey();
    std::uint64_t v0 = key.k0 ^ 0x736f6d6570736575ULL;
    std::uint64_t v1 = key.k1 ^ 0x646f72616e646f6dULL;
    std::uint64_t v2 = key.k0 ^ 0x6c7967656e657261ULL;
    std::uint64_t v3 = key.k1 ^ 0x7465646279746573ULL;
    auto round = [&] {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    };
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t word = load64(text.data() + i);
        v3 ^= word;
        round();
        v0 ^= word;
    }
    std::uint64_t last = static_cast<std::uint64_t>(n & 0xFF) << 56;
    for (std::size_t j = 0; i + j < n; ++j) last |= std::uint64_t{static_cast<unsigned char>(text[i + j])} << (8 * j);
    v3 ^= last;
    round();
    v0 ^= last;
    v2 ^= 0xFF;
    round();
    round();
    round();
    const std::uint64_t h = v0 ^ v1 ^ v2 ^ v3;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

namespace {

// Names are short: word compares instead of a call.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const std::size_t n = a.size();
    if (n < 4) return n == 0 || std::memcmp(a.data(), b.data(), n) == 0;
    if (n < 8) {
        return ((load32(a.data()) ^ load32(b.data())) | (load32(a.data() + n - 4) ^ load32(b.data() + n - 4))) == 0;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        if (load64(a.data() + i) != load64(b.data() + i)) return false;
    }
    return load64(a.data() + n - 8) == load64(b.data() + n - 8);
}

// Where a text's number is remembered: its length and at most sixteen of
// its bytes, from both ends, as lure variants differ only in their last.
template <int Bits>
std::size_t recentSlot(std::string_view text) {
    const std::size_t n = text.size();
    const char* p = text.data();
    std::uint64_t head = n, tail = 0;
    if (n >= 8) {
        head ^= load64(p);
        tail = load64(p + n - 8);
    } else if (n >= 4) {
        head ^= std::uint64_t{load32(p)} << 8;
        tail = load32(p + n - 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) tail = (tail << 8) | static_cast<unsigned char>(p[i]);
    }
    const std::uint64_t h = (head ^ std::rotl(tail, 29)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(h >> (64 - Bits));
}

}  // namespace

void growTextSlots(std::vector<std::uint64_t>& slots, std::size_t firstSize) {
    const std::size_t size = slots.empty() ? firstSize : slots.size() * 2;
    const std::vector<std::uint64_t> old = std::move(slots);
    slots.assign(size, 0);
    const std::size_t mask = size - 1;
    for (const std::uint64_t held : old) {
        if (held == 0) continue;
        std::size_t slot = (held >> 32) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = held;
    }
}

void TextNumbers::Free::operator()(std::uint64_t* slots) const noexcept { std::free(slots); }

std::unique_ptr<std::uint64_t[], TextNumbers::Free> TextNumbers::freeSlots(std::size_t size) {
    // calloc, not a vector: a large block comes straight from the system,
    // zeroed already, and its pages are only met when a slot is written.
    auto* slots = static_cast<std::uint64_t*>(std::calloc(size, sizeof(std::uint64_t)));
    if (!slots) throw std::bad_alloc();
    return std::unique_ptr<std::uint64_t[], Free>(slots);
}

void TextNumbers::rehash(std::size_t size) {
    auto slots = freeSlots(size);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < size_; ++i) {
        const std::uint64_t held = slots_[i];
        if (held == 0) continue;
        std::size_t slot = (held >> 32) & mask;
        while (slots[slot] != 0) slot = (slot + 1) & mask;
        slots[slot] = held;
    }
    slots_ = std::move(slots);
    size_ = size;
    // At most half full as it grows, so a probe ends soon.
    limit_ = size / 2;
}

void TextNumbers::reserve(std::size_t count) {
    if (count <= limit_) return;
    // Up to two thirds full when the count is known: a probe still ends
    // within a few slots, and the table is half the size.
    const std::size_t size = std::bit_ceil(count + count / 2 + 1);
    rehash(size);
    limit_ = std::max(size / 2, count);
}

void TextNumbers::add(std::uint32_t hash, std::uint32_t number) {
    if (count_ + 1 > limit_) rehash(size_ == 0 ? 64 : size_ * 2);
    const std::size_t mask = size_ - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = (std::uint64_t{hash} << 32) | (std::uint64_t{number} + 1);
    ++count_;
}

std::string_view TextPool::keep(std::string_view text) {
    if (text.empty()) return {};
    if (room_ - used_ < text.size()) {
        room_ = std::max(next_, text.size());
        next_ = std::min(largest_, next_ * 2);
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(room_));
        held_ += room_;
        used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    std::copy(text.begin(), text.end(), at);
    used_ += text.size();
    return {at, text.size()};
}

void TextDictionary::stopAdding() {
    adding_ = false;
    slots_ = {};
    entries_.shrink_to_fit();
}

std::optional<std::uint16_t> TextDictionary::intern(std::string_view text) {
    if (!adding_ || text.size() > kMaxLength) return std::nullopt;
    std::uint16_t& recent = recent_[recentSlot<kRecentBits>(text)];
    if (recent < entries_.size() && sameText(entries_[recent], text)) return recent;
    // Kept at most half full, so a probe ends soon.
    if (entries_.size() < kMaxEntries && slots_.size() < 2 * (entries_.size() + 1)) growTextSlots(slots_, 256);
    // A slot holds the text's hash above its entry number + 1, so a probe
    // looks at an entry's text only when the hashes agree.
    const std::uint64_t hash = keyedTextHash(text);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    for (std::size_t probes = 0; const std::uint64_t held = slots_[slot]; ++probes) {
        // However the hashes fall, no name costs more than this; one that
        // would is kept in its rows, as a long one is.
        if (probes == kMaxProbes) return std::nullopt;
        if ((held >> 32) == hash) {
            const std::size_t id = (held & 0xFFFFFFFFu) - 1;
            if (sameText(entries_[id], text)) {
                recent = static_cast<std::uint16_t>(id);
                return recent;
            }
        }
        slot = (slot + 1) & mask;
    }
    if (entries_.size() == kMaxEntries) return std::nullopt;
    recent = static_cast<std::uint16_t>(entries_.size());
    entries_.push_back(texts_.keep(text));
    slots_[slot] = (hash << 32) | entries_.size();
    return recent;
}

std::size_t TextDictionary::heldBytes() const {
    return texts_.heldBytes() + entries_.capacity() * sizeof(std::string_view) +
           slots_.capacity() * sizeof(std::uint64_t);
}

}  // namespace kl
