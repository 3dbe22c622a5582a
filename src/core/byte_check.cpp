#include "byte_check.h"

#include <algorithm>
#include <cstring>

namespace kl {

void ByteCheck::addBlocks(const char* data, std::size_t blocks) {
    // Kept in locals, so the compiler holds them in registers across the loop.
    auto sum = sum_;
    auto sumOfSums = sumOfSums_;
    // Four blocks at a time, their sums of sums added at once: the same
    // figures as one block after another, with a quarter of the chain of
    // additions that holds the processor back.
    for (; blocks >= 4; blocks -= 4, data += 4 * kBlock) {
        std::uint64_t words[4][kLanes];
        std::memcpy(words, data, sizeof words);
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const std::uint64_t a = words[0][lane], b = words[1][lane], c = words[2][lane], d = words[3][lane];
            sumOfSums[lane] += 4 * sum[lane] + 4 * a + 3 * b + 2 * c + d;
            sum[lane] += a + b + c + d;
        }
    }
    for (; blocks > 0; --blocks, data += kBlock) {
        std::uint64_t words[kLanes];
        std::memcpy(words, data, kBlock);
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            sum[lane] += words[lane];
            sumOfSums[lane] += sum[lane];
        }
    }
    sum_ = sum;
    sumOfSums_ = sumOfSums;
}

void ByteCheck::add(std::string_view bytes) {
    if (bytes.empty()) return;
    length_ += bytes.size();
    if (pendingSize_ > 0) {
        const std::size_t n = std::min(kBlock - pendingSize_, bytes.size());
        std::memcpy(pending_.data() + pendingSize_, bytes.data(), n);
        pendingSize_ += n;
        bytes.remove_prefix(n);
        if (pendingSize_ < kBlock) return;
        addBlocks(pending_.data(), 1);
        pendingSize_ = 0;
    }
    const std::size_t blocks = bytes.size() / kBlock;
    if (blocks > 0) addBlocks(bytes.data(), blocks);
    bytes.remove_prefix(blocks * kBlock);
    if (!bytes.empty()) std::memcpy(pending_.data(), bytes.data(), bytes.size());
    pendingSize_ = bytes.size();
}

void ByteCheck::append(const ByteCheck& later) {
    // Each of the later blocks adds the sum before it to the sum of sums.
    const std::uint64_t blocks = (later.length_ - later.pendingSize_) / kBlock;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        sumOfSums_[lane] += blocks * sum_[lane] + later.sumOfSums_[lane];
        sum_[lane] += later.sum_[lane];
    }
    pending_ = later.pending_;
    pendingSize_ = later.pendingSize_;
    length_ += later.length_;
}

bool ByteCheck::operator==(const ByteCheck& other) const {
    return length_ == other.length_ && sum_ == other.sum_ && sumOfSums_ == other.sumOfSums_ &&
           std::equal(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingSize_),
                      other.pending_.begin());
}

}  // namespace kl
