// The chart picture's writer, read back by zlib itself: the chunks, their
// checks and the rows they hold, for a picture wide enough that its
// compressed data spans several chunks.

#include "png_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kl;

namespace {

// PNG integers are stored most significant byte first, so the bytes 00 00 13 88 read as 5000. Each
// byte goes through unsigned char because a signed char of 0x80 or above would sign-extend and
// fill the higher bits. The caller must leave four bytes from at onwards.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

struct Read {
    std::vector<std::string> types;
    std::string header;
    std::string data;  // every IDAT's data, joined
};

// Walks the file chunk by chunk from just after the 8-byte signature. The checks are EXPECTs, so a
// mismatch is reported and the walk goes on.
Read readChunks(const std::string& file) {
    Read read;
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    for (std::size_t at = 8; at < file.size();) {
        const std::uint32_t length = bigEndian(file, at);
        const std::string type = file.substr(at + 4, 4);
        const std::string body = file.substr(at + 8, length);
        // The check covers the type and the body but not the length; the type's sum is handed on
        // as the starting value for the body's.
        const uLong crc = crc32(crc32(0L, reinterpret_cast<const Bytef*>(type.data()), 4),
                                reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        EXPECT_EQ(bigEndian(file, at + 8 + length), crc) << type;
        read.types.push_back(type);
        if (type == "IHDR") read.header = body;
        if (type == "IDAT") read.data += body;
        // Twelve is the length, type and check fields at four bytes each, so an empty chunk still
        // moves the walk forward.
        at += 12 + length;
    }
    return read;
}

}  // namespace

TEST(PngStream, RowsComeBackAsWrittenFromChunksWithGoodChecks) {
    constexpr std::uint32_t width = 5000, height = 40;
    std::mt19937 random(7);
    std::vector<std::vector<std::uint8_t>> rows(height, std::vector<std::uint8_t>(width * 3));
    for (auto& row : rows) {
        for (auto& byte : row) byte = static_cast<std::uint8_t>(random());  // little for deflate to save
    }
    rows[7] = rows[6];  // a repeated row, as a chart has many
    std::string file;
    PngStream png(width, height, [&file](std::string_view bytes) { file += bytes; });
    for (const auto& row : rows) png.row(row.data());
    // A row past the height is refused, and the picture must still finish and read back whole
    // afterwards.
    EXPECT_THROW(png.row(rows[0].data()), std::logic_error);
    png.finish();

    const Read read = readChunks(file);
    // IHDR, IEND and at least three IDATs, so the data really was split.
    ASSERT_GE(read.types.size(), 5u);
    EXPECT_EQ(read.types.front(), "IHDR");
    EXPECT_EQ(read.types.back(), "IEND");
    for (std::size_t i = 1; i + 1 < read.types.size(); ++i) EXPECT_EQ(read.types[i], "IDAT");
    ASSERT_EQ(read.header.size(), 13u);
    EXPECT_EQ(bigEndian(read.header, 0), width);
    EXPECT_EQ(bigEndian(read.header, 4), height);
    // Eight bits a sample, colour type 2 (RGB), then zeros for compression, filter and interlace.
    // The explicit length keeps the zero bytes in the string.
    EXPECT_EQ(read.header.substr(8), std::string("\x08\x02\x00\x00\x00", 5));

    // One byte more than the 40 * 15001 = 600040 expected, so a stream one byte too long shows in
    // rawSize.
    std::string raw(height * (1 + width * 3) + 1, '\0');
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                         reinterpret_cast<const Bytef*>(read.data.data()), static_cast<uLong>(read.data.size())),
              Z_OK);
    ASSERT_EQ(rawSize, height * (1 + width * 3));
    // Every row is stored as its difference from the row above ("up", 2).
    std::vector<std::uint8_t> above(width * 3, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t start = y * (1 + width * 3);
        EXPECT_EQ(raw[start], '\2') << "row " << y << " filter";
        std::vector<std::uint8_t> row(width * 3);
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The cast wraps the sum modulo 256, as the filter requires: 250 over 10 gives 4. The
            // first row adds to zeros.
            row[i] = static_cast<std::uint8_t>(static_cast<unsigned char>(raw[start + 1 + i]) + above[i]);
        }
        EXPECT_TRUE(row == rows[y]) << "row " << y;
        above = row;
    }
}

TEST(PngStream, AnEmptyOrUnfinishedPictureIsRefused) {
    std::string file;
    const auto into = [&file](std::string_view bytes) { file += bytes; };
    EXPECT_THROW(PngStream(0, 5, into), std::invalid_argument);
    EXPECT_THROW(PngStream(5, 0, into), std::invalid_argument);
    EXPECT_TRUE(file.empty());

    PngStream png(2, 2, into);
    const std::uint8_t row[6] = {1, 2, 3, 4, 5, 6};
    png.row(row);
    // One row of two is too few, but the refusal must leave the stream open for the missing row;
    // the chunk list below shows it wrote no early IEND.
    EXPECT_THROW(png.finish(), std::logic_error);
    png.row(row);
    png.finish();
    EXPECT_EQ(readChunks(file).types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}
