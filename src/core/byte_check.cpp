#include "byte_check.h"

#include <algorithm>
#include <cstring>

namespace kl {

void ByteCheck::addBlocks(const char* data, std::size_t blocks) {
    // Kept in locals, so the compiler holds them in registers across the loop.
    auto sum = sum_;
    auto sumOfSums = sumOfSums_;
    for (std::size_t b = 0; b < blocks; ++b, data += kBlock) {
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

bool ByteCheck::operator==(const ByteCheck& other) const {
    return length_ == other.length_ && sum_ == other.sum_ && sumOfSums_ == other.sumOfSums_ &&
           std::equal(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pendingSize_),
                      other.pending_.begin());
}

}  // namespace kl
