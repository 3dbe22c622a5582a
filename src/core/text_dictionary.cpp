#include "text_dictionary.h"

#include <cstring>

namespace kl {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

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

// The tail of a text is read as one word that overlaps what came before:
// a copy of a variable length would be a call per name.
std::uint64_t tailWord(std::string_view text, std::size_t from) {
    const std::size_t n = text.size();
    if (n >= 8) return load64(text.data() + n - 8);
    if (n >= 4) return load32(text.data()) | (std::uint64_t{load32(text.data() + n - 4)} << 32);
    std::uint64_t word = 0;
    for (std::size_t i = from; i < n; ++i) word = (word << 8) | static_cast<unsigned char>(text[i]);
    return word;
}

std::uint32_t hashText(std::string_view text) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        h = (h ^ load64(text.data() + i)) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    if (i < text.size()) h = (h ^ tailWord(text, i)) * 0x94D049BB133111EBULL;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Names are short: word compares instead of a call.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const std::size_t n = a.size();
    if (n < 4) return std::memcmp(a.data(), b.data(), n) == 0;
    if (n < 8) {
        return ((load32(a.data()) ^ load32(b.data())) | (load32(a.data() + n - 4) ^ load32(b.data() + n - 4))) == 0;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        if (load64(a.data() + i) != load64(b.data() + i)) return false;
    }
    return load64(a.data() + n - 8) == load64(b.data() + n - 8);
}

}  // namespace

std::string_view TextDictionary::keep(std::string_view text) {
    if (chunks_.empty() || kChunkBytes - chunkUsed_ < text.size()) {
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
        chunkUsed_ = 0;
    }
    char* at = chunks_.back().get() + chunkUsed_;
    std::memcpy(at, text.data(), text.size());
    chunkUsed_ += text.size();
    return {at, text.size()};
}

void TextDictionary::grow() {
    const std::size_t size = slots_.empty() ? 256 : slots_.size() * 2;
    const std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (const std::uint64_t held : old) {
        if (held == 0) continue;
        std::size_t slot = (held >> 32) & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = held;
    }
}

std::optional<std::uint16_t> TextDictionary::intern(std::string_view text) {
    if (!entries_.empty() && sameText(entries_[last_], text)) return last_;
    if (text.size() > kMaxLength) return std::nullopt;
    // Kept at most half full, so a probe ends soon.
    if (entries_.size() < kMaxEntries && slots_.size() < 2 * (entries_.size() + 1)) grow();
    // A slot holds the text's hash above its entry number + 1, so a probe
    // looks at an entry's text only when the hashes agree.
    const std::uint64_t hash = hashText(text);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (const std::uint64_t held = slots_[slot]) {
        if ((held >> 32) == hash) {
            const std::size_t id = (held & 0xFFFFFFFFu) - 1;
            if (sameText(entries_[id], text)) {
                last_ = static_cast<std::uint16_t>(id);
                return last_;
            }
        }
        slot = (slot + 1) & mask;
    }
    if (entries_.size() == kMaxEntries) return std::nullopt;
    last_ = static_cast<std::uint16_t>(entries_.size());
    entries_.push_back(keep(text));
    slots_[slot] = (hash << 32) | entries_.size();
    return last_;
}

std::size_t TextDictionary::heldBytes() const {
    return chunks_.size() * kChunkBytes + entries_.capacity() * sizeof(std::string_view) +
           slots_.capacity() * sizeof(std::uint64_t);
}

}  // namespace kl
