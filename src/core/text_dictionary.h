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
    std::string_view keep(std::string_view text);
    void grow();

    std::vector<std::string_view> entries_;
    std::vector<std::uint64_t> slots_;  // hash << 32 | entry number + 1; 0 is free
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkUsed_ = 0;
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
