/*
 * Builds table text in one buffer, quoting fields on the way in; the buffer goes to the sink when
 * a row brings it to kPiece, and what remains goes at finish().
 */
#include "csv_table.h"

#include <algorithm>

namespace kl {

namespace {

bool needsQuotes(std::string_view field) {
    return std::any_of(field.begin(), field.end(),
                       [](char c) { return c == ';' || c == '"' || c == '\r' || c == '\n'; });
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (std::size_t from = 0;;) {
        const std::size_t quote = field.find('"', from);
        // Copies through the next quote, which is then written again: a"b becomes "a""b".
        out += field.substr(from, quote == std::string_view::npos ? std::string_view::npos : quote + 1 - from);
        if (quote == std::string_view::npos) break;
        out += '"';
        from = quote + 1;
    }
    out += '"';
}

CsvTable::CsvTable(Sink sink, std::span<const std::string_view> header) : sink_(std::move(sink)) {
    pending_.reserve(kPiece + 4096);
    pending_ += kByteOrderMark;
    row(header);
}

void CsvTable::row(std::span<const std::string_view> fields) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) pending_ += ';';
        appendCsvField(pending_, fields[f]);
    }
    pending_ += "\r\n";
    // Checked only after a whole row, so a piece never splits a line but may exceed kPiece by
    // nearly that row's length.
    if (pending_.size() >= kPiece) {
        sink_(pending_);
        pending_.clear();
    }
}

void CsvTable::finish() {
    if (!pending_.empty()) sink_(pending_);
    pending_.clear();
}

}  // namespace kl
