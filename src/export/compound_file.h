#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kl::xls {

// A named stream of the compound file's root storage.
struct CompoundStream {
    std::u16string name;  // 1 to 31 UTF-16 units, none of / \ : !
    std::string bytes;
};

// Streams shorter than this belong in the mini stream, which this writer
// does not build; callers pad their streams to at least this size.
inline constexpr std::size_t kMiniStreamCutoff = 4096;
inline constexpr std::size_t kSectorSize = 512;

// A compound file (version 3, 512-byte sectors, no mini stream, no DIFAT
// sectors) holding the streams in its root storage. Throws
// std::invalid_argument for a bad or repeated name or a stream below the
// cutoff, std::length_error past the 109 FAT sectors (about 7 MB) the header
// can list.
std::string buildCompoundFile(const std::vector<CompoundStream>& streams);

}  // namespace kl::xls
