/*
 * Packs named byte streams into one compound file held in memory. buildCompoundFile checks the
 * input, counts the sectors, records each chain in the allocation table (FAT), links the stream
 * entries into a search tree and then writes the result in one pass. Sector numbers are handed out
 * before a byte is written, so the writing order must match the allocation order: FAT, directory,
 * then the streams in the caller's order.
 */
#include "compound_file.h"

#include "little_endian.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace kl::xls {

namespace {

constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kEntriesPerSector = kSectorSize / kEntrySize;
constexpr std::size_t kIdsPerSector = kSectorSize / 4;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kMaxNameUnits = 31;

constexpr std::uint8_t kStreamObject = 2;
constexpr std::uint8_t kRootObject = 5;
constexpr std::uint8_t kRed = 0;
constexpr std::uint8_t kBlack = 1;

std::size_t sectorsFor(std::size_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

char16_t upper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

// The order a storage keeps its children in: shorter names first, then by
// upper-cased units.
bool nameLess(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
    }
    return false;
}

void checkName(const std::u16string& name) {
    if (name.empty() || name.size() > kMaxNameUnits ||
        name.find_first_of(u"/\\:!") != std::u16string::npos) {
        throw std::invalid_argument("compound file: bad stream name");
    }
}

struct Entry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint8_t color = kBlack;
    std::uint32_t left = kNoStream;
    std::uint32_t right = kNoStream;
    std::uint32_t child = kNoStream;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

// Hangs the sorted entries ids[lo, hi) under a balanced tree and returns its
// root. Only the deepest level can be incomplete, so colouring that level red
// keeps every path to a leaf at the same count of black nodes.
std::uint32_t buildTree(std::vector<Entry>& entries, const std::vector<std::uint32_t>& ids, std::size_t lo,
                        std::size_t hi, std::size_t depth, std::vector<std::size_t>& depths) {
    // An empty range is a missing child. For two entries mid is 1, so the later name becomes the
    // parent and the earlier one its left child.
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::uint32_t id = ids[mid];
    depths[id] = depth;
    entries[id].left = buildTree(entries, ids, lo, mid, depth + 1, depths);
    entries[id].right = buildTree(entries, ids, mid + 1, hi, depth + 1, depths);
    return id;
}

// Writes exactly 128 bytes: 64 of name, 2 of name length, 2 of type and colour, 12 of links, 36 of
// zeros, 4 of start sector and 8 of size. A different total would shift every later entry.
void putEntry(std::string& out, const Entry& entry) {
    const std::size_t start = out.size();
    for (char16_t unit : entry.name) putU16(out, unit);
    out.resize(start + 64, '\0');
    // The length is in bytes and counts the terminating zero: "Root Entry" has 10 units and gives
    // 22.
    putU16(out, static_cast<std::uint16_t>(entry.name.empty() ? 0 : (entry.name.size() + 1) * 2));
    putU8(out, entry.type);
    putU8(out, entry.type == 0 ? 0 : entry.color);
    putU32(out, entry.left);
    putU32(out, entry.right);
    putU32(out, entry.child);
    out.resize(out.size() + 16 + 4 + 8 + 8, '\0');  // class id, state bits, creation and change times
    putU32(out, entry.start);
    putU64(out, entry.size);
}

}  // namespace

std::string buildCompoundFile(const std::vector<CompoundStream>& streams) {
    for (std::size_t i = 0; i < streams.size(); ++i) {
        checkName(streams[i].name);
        if (streams[i].bytes.size() < kMiniStreamCutoff) {
            throw std::invalid_argument("compound file: stream below the mini stream cutoff");
        }
        for (std::size_t j = 0; j < i; ++j) {
            // Two names are the same when neither sorts before the other, so "Book" and "BOOK"
            // clash; the tree needs distinct keys.
            if (!nameLess(streams[i].name, streams[j].name) && !nameLess(streams[j].name, streams[i].name)) {
                throw std::invalid_argument("compound file: repeated stream name");
            }
        }
    }

    // One more for the root entry: 3 streams fill one directory sector, 4 need a second.
    const std::size_t entryCount = streams.size() + 1;
    const std::size_t directorySectors = (entryCount + kEntriesPerSector - 1) / kEntriesPerSector;
    std::size_t dataSectors = directorySectors;
    for (const auto& stream : streams) dataSectors += sectorsFor(stream.bytes.size());
    // The FAT also lists its own sectors, so it grows until it covers itself and the data. 127
    // data sectors fit with 1 FAT sector (128 ids), 128 need 2.
    std::size_t fatSectors = 0;
    while (fatSectors * kIdsPerSector < fatSectors + dataSectors) ++fatSectors;
    if (fatSectors > kHeaderFatSlots) throw std::length_error("compound file: too large");

    std::vector<std::uint32_t> fat(fatSectors * kIdsPerSector, kFreeSector);
    std::uint32_t next = 0;
    // Takes count consecutive sectors and links each to the next, the last to the end mark. With
    // next at 2 and count 3, entries 2 and 3 point to 3 and 4, entry 4 ends the chain and 2 is
    // returned.
    const auto allocate = [&](std::size_t count) {
        const std::uint32_t first = next;
        for (std::size_t k = 0; k < count; ++k, ++next) fat[next] = k + 1 < count ? next + 1 : kEndOfChain;
        return count == 0 ? kEndOfChain : first;
    };
    // The FAT takes sectors 0 upward, which lets the header list them below by plain index.
    for (std::size_t k = 0; k < fatSectors; ++k) fat[next++] = kFatSector;
    const std::uint32_t directoryStart = allocate(directorySectors);

    std::vector<Entry> entries(entryCount);
    entries[0].name = u"Root Entry";
    entries[0].type = kRootObject;
    // The root's start would point at the mini stream, and there is none.
    entries[0].start = kEndOfChain;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        Entry& entry = entries[i + 1];
        entry.name = streams[i].name;
        entry.type = kStreamObject;
        entry.start = allocate(sectorsFor(streams[i].bytes.size()));
        entry.size = streams[i].bytes.size();
    }
    std::vector<std::uint32_t> sorted(streams.size());
    // Entry 0 is the root, so the streams are entries 1 upward.
    std::iota(sorted.begin(), sorted.end(), 1u);
    std::sort(sorted.begin(), sorted.end(),
              [&](std::uint32_t a, std::uint32_t b) { return nameLess(entries[a].name, entries[b].name); });
    std::vector<std::size_t> depths(entryCount, 0);
    entries[0].child = buildTree(entries, sorted, 0, sorted.size(), 0, depths);
    const std::size_t deepest = streams.empty() ? 0 : *std::max_element(depths.begin() + 1, depths.end());
    for (std::uint32_t id : sorted) {
        // A lone stream is its own deepest level and stays black, as the top of the tree.
        entries[id].color = depths[id] == deepest && deepest > 0 ? kRed : kBlack;
    }

    std::string out;
    out.reserve((1 + fatSectors + dataSectors) * kSectorSize);
    out += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.resize(out.size() + 16, '\0');  // class id
    putU16(out, 0x003E);                // minor version
    putU16(out, 0x0003);                // major version: 512-byte sectors
    putU16(out, 0xFFFE);                // little-endian byte order mark
    putU16(out, 9);                     // sector size 2^9
    putU16(out, 6);                     // mini sector size 2^6
    out.resize(out.size() + 6, '\0');
    putU32(out, 0);  // directory sectors: always 0 in version 3
    putU32(out, static_cast<std::uint32_t>(fatSectors));
    putU32(out, directoryStart);
    putU32(out, 0);  // transaction signature
    putU32(out, static_cast<std::uint32_t>(kMiniStreamCutoff));
    putU32(out, kEndOfChain);  // no mini FAT
    putU32(out, 0);
    putU32(out, kEndOfChain);  // no DIFAT sectors
    putU32(out, 0);
    // These 109 slots take 436 bytes after the 76 already written, which makes the header exactly
    // one sector.
    for (std::size_t k = 0; k < kHeaderFatSlots; ++k) {
        putU32(out, k < fatSectors ? static_cast<std::uint32_t>(k) : kFreeSector);
    }

    for (std::uint32_t id : fat) putU32(out, id);
    for (std::size_t k = 0; k < directorySectors * kEntriesPerSector; ++k) {
        putEntry(out, k < entries.size() ? entries[k] : Entry{});
    }
    for (const auto& stream : streams) {
        out += stream.bytes;
        // Zeros fill the last sector: 5000 bytes take 10 sectors, so 120 are added, while the
        // directory entry keeps the true size.
        out.resize(out.size() + sectorsFor(stream.bytes.size()) * kSectorSize - stream.bytes.size(), '\0');
    }
    return out;
}

}  // namespace kl::xls
