#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace kl {

// The longest line a log may hold, in bytes before its line end: 256 MiB.
// The game writes lines of about a hundred bytes, and the longest field
// anyone has a use for is far shorter; a line past this is a file that is
// no log (/dev/zero, a sparse file, /proc/self/pagemap), and reading on
// would hold it whole, until memory runs out. Holding a line this long
// takes about 1.5 times its size at the most (see LineBuffer).
inline constexpr std::size_t kLongestLine = std::size_t{256} << 20;

// The reading side's piece size: large enough that a read costs nothing
// next to the parsing, small enough to stay in the processor's cache.
inline constexpr std::size_t kReadPiece = std::size_t{1} << 20;

// The bytes read so far and not yet taken: one buffer, reused, that pieces
// are read into and whole lines handed out from, so a log is never held
// whole. The unfinished line after the last line end stays, moved to the
// front when the next piece needs the room; a line longer than the buffer
// makes it grow, up to what the longest line needs: the longest line and a
// piece.
//
// Each byte is looked at for a line end once: a line of any length, read in
// pieces however small, costs time in proportion to its length.
class LineBuffer {
public:
    // A line is at most longestLine bytes before its "\n"; pieces are at
    // most piece bytes, fewer when the bound is lower.
    explicit LineBuffer(std::size_t longestLine = kLongestLine, std::size_t piece = kReadPiece);

    // Room for the next piece, as large as a piece: the bytes read into it
    // are then given to filled().
    std::span<char> room();
    // got bytes, at most room()'s size, were read into room().
    void filled(std::size_t got) { held_ += got; }

    // The whole lines held and not yet taken, each ended by "\n"; empty when
    // there are none. Asked after every piece: it throws LineTooLong when
    // the line that has not yet ended, or the first that ended in the
    // piece, is longer than longestLine.
    std::string_view lines();
    // Every byte held and not yet taken: the whole lines and the unfinished
    // line after them.
    std::string_view held() const { return {buffer_.get() + start_, held_ - start_}; }
    // The first bytes of held() are taken and given up.
    void take(std::size_t bytes);

private:
    std::size_t longestLine_;
    std::size_t piece_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t held_ = 0;      // bytes in buffer_
    std::size_t start_ = 0;     // where the bytes not yet taken begin
    std::size_t searched_ = 0;  // bytes from start_ to here hold no line end
    std::size_t lineStart_ = 0;  // just after the last line end found
};

}  // namespace kl
