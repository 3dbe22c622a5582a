#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace kl {

// A table as a spreadsheet opened in a Russian locale reads it: UTF-8 with a
// byte-order mark (without one Excel takes the bytes for the ANSI code
// page), fields separated by ";" (the locale's list separator, as the comma
// is its decimal point), the header first, every line ended by CR LF. A
// field holding ";", '"', CR or LF is put in double quotes with each '"'
// doubled (RFC 4180); any other field goes out as it is, blanks kept.
//
// Rows stream: the text goes to the sink in pieces of about a mebibyte as
// rows come, so a table of any length costs one piece of memory. The
// fields' bytes are written as given; the tables hand UTF-8.
class CsvTable {
public:
    // Takes each piece of the text in order; may throw, which leaves the
    // table at the row that was being written.
    using Sink = std::function<void(std::string_view bytes)>;

    // Begins the text: the byte-order mark and the header line.
    CsvTable(Sink sink, std::span<const std::string_view> header);
    CsvTable(Sink sink, std::initializer_list<std::string_view> header)
        : CsvTable(std::move(sink), std::span<const std::string_view>(header.begin(), header.size())) {}
    CsvTable(const CsvTable&) = delete;
    CsvTable& operator=(const CsvTable&) = delete;

    void row(std::span<const std::string_view> fields);
    // Hands the sink what is still gathered; call once, after the last row.
    // Nothing is handed on by destruction alone.
    void finish();

    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    static constexpr std::size_t kPiece = std::size_t{1} << 20;

private:
    Sink sink_;
    std::string pending_;
};

// Appends one field as the table writes it, quoted only where it must be.
void appendCsvField(std::string& out, std::string_view field);

}  // namespace kl
