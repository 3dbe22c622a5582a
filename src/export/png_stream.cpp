#include "png_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace kl {
namespace {

constexpr std::size_t kChannels = 3;
// Compressed data goes out as a chunk whenever this much has gathered.
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
constexpr std::uint8_t kUpFilter = 2;

void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

}  // namespace

struct PngStream::Deflater {
    z_stream stream{};
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(kChunkBytes);
    std::vector<std::uint8_t> above;     // the row before, as it was given; zeros above the first
    std::vector<std::uint8_t> filtered;  // the filter's byte, then the row as stored
    explicit Deflater(std::size_t rowBytes) : above(rowBytes, 0), filtered(rowBytes + 1, 0) {
        filtered[0] = kUpFilter;
        if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&stream); }
};

PngStream::PngStream(std::uint32_t width, std::uint32_t height, Output output)
    : height_(height), output_(std::move(output)) {
    // The format's limit on each side; a row must also fit in memory as a size.
    constexpr std::uint32_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (width == 0 || height == 0 || width > kLargest || height > kLargest ||
        width > (std::numeric_limits<std::size_t>::max() - 1) / kChannels) {
        throw std::invalid_argument("no picture of " + std::to_string(width) + "x" + std::to_string(height));
    }
    deflater_ = std::make_unique<Deflater>(std::size_t{width} * kChannels);
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    output_(std::string_view(reinterpret_cast<const char*>(kSignature), sizeof kSignature));
    std::array<std::uint8_t, 13> header{};
    putBigEndian(header.data(), width);
    putBigEndian(header.data() + 4, height);
    header[8] = 8;   // bits a channel
    header[9] = 2;   // colour type: red, green, blue
    header[10] = 0;  // deflate
    header[11] = 0;  // the five row filters, each row choosing its own
    header[12] = 0;  // not interlaced
    chunk("IHDR", header.data(), header.size());
}

PngStream::~PngStream() = default;

void PngStream::row(const std::uint8_t* rgb) {
    if (finished_ || rowsWritten_ == height_) throw std::logic_error("a PNG row past the picture's height");
    // Each row is stored as its difference from the row above (the "up"
    // filter): a chart repeats most of its rows, which then become zeros,
    // the quickest bytes to compress.
    std::vector<std::uint8_t>& above = deflater_->above;
    std::vector<std::uint8_t>& filtered = deflater_->filtered;
    for (std::size_t i = 0; i < above.size(); ++i) filtered[i + 1] = static_cast<std::uint8_t>(rgb[i] - above[i]);
    std::copy(rgb, rgb + above.size(), above.begin());
    deflate(filtered.data(), filtered.size(), false);
    ++rowsWritten_;
}

void PngStream::finish() {
    if (finished_) return;
    if (rowsWritten_ != height_) throw std::logic_error("a PNG picture ended before its last row");
    deflate(nullptr, 0, true);
    chunk("IEND", nullptr, 0);
    finished_ = true;
}

void PngStream::deflate(const std::uint8_t* bytes, std::size_t size, bool last) {
    z_stream& z = deflater_->stream;
    std::vector<std::uint8_t>& out = deflater_->out;
    // zlib counts in unsigned int: a very wide row goes in parts.
    constexpr std::size_t kMostAtOnce = std::numeric_limits<unsigned>::max();
    do {
        const std::size_t now = std::min(size, kMostAtOnce);
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(now);
        bytes += now;
        size -= now;
        const int flush = last && size == 0 ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            if (z.avail_out == 0) {
                if (z.next_out) chunk("IDAT", out.data(), out.size());
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
            }
            const int status = ::deflate(&z, flush);
            if (status == Z_STREAM_END) {
                chunk("IDAT", out.data(), out.size() - z.avail_out);
                return;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) throw std::runtime_error("PNG compression failed");
            // Everything taken and nothing waiting to come out: the next input, or the end.
            if (z.avail_in == 0 && z.avail_out != 0 && flush != Z_FINISH) break;
        }
    } while (size > 0);
}

void PngStream::chunk(const char* type, const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 8> head{};
    putBigEndian(head.data(), static_cast<std::uint32_t>(size));
    for (int i = 0; i < 4; ++i) head[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(type[i]);
    uLong crc = crc32(0L, head.data() + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    std::array<std::uint8_t, 4> tail{};
    putBigEndian(tail.data(), static_cast<std::uint32_t>(crc));
    output_(std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
    if (size > 0) output_(std::string_view(reinterpret_cast<const char*>(data), size));
    output_(std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()));
}

}  // namespace kl
