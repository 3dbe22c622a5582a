#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace kl {

// A PNG picture written a row at a time, each row compressed as it comes,
// so that a picture of any height takes only the memory of the rows its
// maker holds: 8 bits a channel, red, green, blue, not interlaced.
class PngStream {
public:
    // Where the file's bytes go, in order; an exception it throws stops the picture.
    using Output = std::function<void(std::string_view bytes)>;

    // Writes the signature and the header. Throws std::invalid_argument for
    // a picture without pixels or one larger than the format allows.
    PngStream(std::uint32_t width, std::uint32_t height, Output output);
    ~PngStream();
    PngStream(const PngStream&) = delete;
    PngStream& operator=(const PngStream&) = delete;

    // The next row from the top: width pixels of three bytes each.
    // Throws std::logic_error past the last row.
    void row(const std::uint8_t* rgb);

    // After the last row: the rest of the compressed data and the end.
    // Throws std::logic_error when rows are missing.
    void finish();

private:
    struct Deflater;
    void deflate(const std::uint8_t* bytes, std::size_t size, bool last);
    void chunk(const char* type, const std::uint8_t* data, std::size_t size);

    std::uint32_t height_;
    std::uint32_t rowsWritten_ = 0;
    bool finished_ = false;
    Output output_;
    std::unique_ptr<Deflater> deflater_;
};

}  // namespace kl
