#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kl {

// A hash of a log's text under a key drawn once per process, for every table
// that finds such texts: without the key, no log can be written whose names
// or dates all share one value and turn each look-up into a walk of them all.
std::uint32_t keyedTextHash(std::string_view text);

// Doubles a table of slots, each a text's hash above its number + 1 (0 is a
// free slot), found by probing from the hash: the layout every table of texts
// here keeps. An empty table gets firstSize slots, a power of two.
void growTextSlots(std::vector<std::uint64_t>& slots, std::size_t firstSize);

// Numbers texts 0, 1, 2... in the order they come, finding them by the
// process's keyed hash in a flat table: no choice of texts makes a look-up
// walk more than the few slots random ones share. The texts themselves are
// held by the caller, which hands a way to read a number's text.
class TextNumbers {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The number of text, or kNone; textOf(number) is a number's text.
    template <class TextOf>
    std::uint32_t find(std::string_view text, std::uint32_t hash, const TextOf& textOf) const {
        if (size_ == 0) return kNone;
        const std::size_t mask = size_ - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t held = slots_[slot];
            if (held == 0) return kNone;
            const auto number = static_cast<std::uint32_t>(held) - 1;
            if ((held >> 32) == hash && textOf(number) == text) return number;
        }
    }
    // Numbers a text that find did not know; number is the count so far.
    void add(std::uint32_t hash, std::uint32_t number);
    // Room for count texts in all without the table growing on the way:
    // each doubling of a table of millions touches its room again and
    // moves every slot. The room comes zeroed from the system, so what a
    // generous bound leaves unused costs nothing but addresses.
    void reserve(std::size_t count);
    // Where a look-up of hash starts, or null, for the caller to prefetch
    // ahead of the look-up: a table of millions of texts misses the cache on
    // nearly every one. (A function that only prefetched would be dropped
    // whole by the compiler, which sees it do nothing.)
    const void* slotOf(std::uint32_t hash) const {
        return size_ == 0 ? nullptr : &slots_[hash & (size_ - 1)];
    }
    // Lets the table go: nothing is found from now on.
    void clear() {
        slots_.reset();
        size_ = 0;
        count_ = 0;
        limit_ = 0;
    }

private:
    struct Free {
        void operator()(std::uint64_t* slots) const noexcept;
    };
    // Slots of a table of size, all free.
    static std::unique_ptr<std::uint64_t[], Free> freeSlots(std::size_t size);
    void rehash(std::size_t size);
    std::unique_ptr<std::uint64_t[], Free> slots_;  // hash << 32 | number + 1; 0 is free
    std::size_t size_ = 0;   // a power of two, or 0
    std::size_t count_ = 0;
    std::size_t limit_ = 0;  // the most texts before the table grows
};

// Copies of texts that must outlive the bytes they came from, laid down in
// large pieces: a string of its own for each would cost a heap block, and
// millions of small blocks, once freed, stay with the process.
class TextPool {
public:
    static constexpr std::size_t kPiece = std::size_t{256} << 10;
    // Pieces double from first up to largest.
    explicit TextPool(std::size_t largest = kPiece, std::size_t first = kPiece) : next_(first), largest_(largest) {}
    std::string_view keep(std::string_view text);
    // The bytes the pieces take, used or not.
    std::size_t heldBytes() const { return held_; }

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t used_ = 0;
    std::size_t room_ = 0;
    std::size_t next_;  // the next piece's size
    std::size_t largest_;
    std::size_t held_ = 0;
};

// The distinct texts of one column, each held once and known by a 16-bit
// number. A real log names the same few hundred species, baits and places
// on every line, so a row can keep a number where the log repeats a name.
class TextDictionary {
public:
    static constexpr std::size_t kMaxEntries = 0x10000;
    // Longer texts are kept in their rows: a column of long unique texts
    // must not fill the dictionary with what no other row shares.
    static constexpr std::size_t kMaxLength = 128;
    // The most slots a look-up reads: the cost of a name is bounded even if
    // many names were to share a hash. Random hashes in a table kept at most
    // half full run past 50 about once in 200 full dictionaries; past this,
    // never in practice.
    static constexpr std::size_t kMaxProbes = 256;

    TextDictionary() = default;
    TextDictionary(TextDictionary&&) noexcept = default;
    TextDictionary& operator=(TextDictionary&&) noexcept = default;

    // The number of text, added if new; nothing when the text is too long,
    // the dictionary is full or the look-up would read more than kMaxProbes
    // slots. Nothing is no error: the caller keeps the text itself.
    std::optional<std::uint16_t> intern(std::string_view text);
    std::string_view text(std::uint16_t id) const { return entries_[id]; }
    // Every number keeps its text, but the table that finds texts is let
    // go: from now on intern finds and adds nothing. For a column whose
    // names stopped repeating, whose later texts stay in their rows.
    void stopAdding();
    std::size_t size() const { return entries_.size(); }
    std::size_t heldBytes() const;

private:
    std::vector<std::string_view> entries_;
    std::vector<std::uint64_t> slots_;  // hash << 32 | entry number + 1; 0 is free
    // Names are short: pieces of one size, enough for hundreds of them each.
    static constexpr std::size_t kPieceBytes = std::size_t{64} << 10;
    TextPool texts_{kPieceBytes, kPieceBytes};
    bool adding_ = true;
    // The number last found for a text, by a hash far cheaper than the
    // table's: a column of a game's log names a few hundred texts, so most
    // look-ups end here. A text this does not know, or one that shares its
    // place, goes on to the table, so no choice of names costs more than
    // one compare beyond the table's own look-up.
    static constexpr int kRecentBits = 10;
    std::array<std::uint16_t, std::size_t{1} << kRecentBits> recent_{};
};

}  // namespace kl
