#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kl {

// A running check of bytes that go by once, to tell later whether the same
// bytes are still where they were without keeping them: the sum and the sum
// of sums of their 64-bit words (Fletcher's check, widened), in eight lanes
// so that the processor adds several words at once. Any one changed byte
// changes it, and so does a changed order; it guards against edits, not
// against someone who sets out to fool it. The same bytes give the same
// check however they are cut into pieces.
class ByteCheck {
public:
    void add(std::string_view bytes);
    // Whether the bytes so far fill whole blocks: only then can a check of
    // the bytes after them be appended.
    static constexpr std::size_t kBlock = 64;
    bool atBlockEnd() const { return pendingSize_ == 0; }
    // The check of these bytes followed by those later was made of, as
    // add() would make it, for bytes checked on several threads at once.
    // Only atBlockEnd(), and for a later check that began at a block's
    // start of the whole.
    void append(const ByteCheck& later);
    std::uint64_t length() const { return length_; }
    bool operator==(const ByteCheck& other) const;

private:
    static constexpr std::size_t kLanes = 8;
    static_assert(kBlock == kLanes * 8);
    void addBlocks(const char* data, std::size_t blocks);

    std::array<std::uint64_t, kLanes> sum_{};
    std::array<std::uint64_t, kLanes> sumOfSums_{};
    std::array<char, kBlock> pending_{};  // the bytes of a block not yet whole
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace kl
