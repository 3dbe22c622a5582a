#include "line_buffer.h"

#include "errors.h"

#include <algorithm>
#include <cstring>

namespace kl {

// A piece longer than the longest line would let a whole line inside it go
// by unmeasured; only a lowered bound makes pieces smaller. Room for a piece
// and the partial line before it: a larger buffer reads no faster and adds
// to a load's peak memory. Not filled with zeros first: every byte is read
// into before it is looked at.
LineBuffer::LineBuffer(std::size_t longestLine, std::size_t piece)
    : longestLine_(longestLine),
      piece_(std::max<std::size_t>(1, longestLine < piece ? longestLine + 1 : piece)),
      capacity_(2 * std::max(piece, piece_)),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

std::span<char> LineBuffer::room() {
    if (capacity_ - held_ < piece_) {
        // The partial line moves to the front, and a line longer than the
        // buffer makes it twice as large, up to the most it can need: the
        // longest line's start and a piece. A doubling that would pass half
        // of that goes straight to it, so the old and the new buffer held at
        // once never come to much more than the largest alone.
        if (start_ > 0) {
            held_ -= start_;
            searched_ -= start_;
            lineStart_ = std::max(lineStart_, start_) - start_;
            std::memmove(buffer_.get(), buffer_.get() + start_, held_);
            start_ = 0;
        }
        if (capacity_ - held_ < piece_) {
            const std::size_t most = longestLine_ + piece_;
            std::size_t larger = capacity_ * 2;
            while (larger - held_ < piece_) larger *= 2;
            if (larger > most / 2) larger = std::max(most, held_ + piece_);
            auto grown = std::make_unique_for_overwrite<char[]>(larger);
            std::memcpy(grown.get(), buffer_.get(), held_);
            buffer_ = std::move(grown);
            capacity_ = larger;
        }
    }
    return {buffer_.get() + held_, piece_};
}

std::string_view LineBuffer::lines() {
    // Only the bytes new since the last look can hold the last line end.
    const std::size_t from = std::max(searched_, start_);
    const std::string_view unsearched(buffer_.get() + from, held_ - from);
    // Every line that begins in the newest piece is shorter than a piece;
    // only the one begun before it can have grown too long.
    const std::size_t lineStart = std::max(lineStart_, start_);
    if (held_ - lineStart > longestLine_) {
        const std::size_t firstEnd = unsearched.find('\n');
        if (firstEnd == std::string_view::npos || from + firstEnd - lineStart > longestLine_) {
            throw LineTooLong(longestLine_);
        }
    }
    searched_ = held_;
    if (const std::size_t lineEnd = unsearched.rfind('\n'); lineEnd != std::string_view::npos) {
        lineStart_ = from + lineEnd + 1;
    }
    return {buffer_.get() + start_, std::max(lineStart_, start_) - start_};
}

void LineBuffer::take(std::size_t bytes) { start_ += std::min(bytes, held_ - start_); }

}  // namespace kl
