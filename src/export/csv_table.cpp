#include "csv_table.h"

#include <algorithm>

namespace kl {

namespace {

bool needsQuotes(std::string_view field) {
    return std::any_of(field.begin(), field.end(),
                       [](char c) { return c == ';' || c == '"' || c == '\r' || c == '\n'; });
}

// A whole number, perhaps negative, as weights and depths are written.
bool isWholeNumber(std::string_view field) {
    const std::size_t digitsFrom = !field.empty() && field.front() == '-' ? 1 : 0;
    return field.size() > digitsFrom &&
           std::all_of(field.begin() + digitsFrom, field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A spreadsheet takes a cell that begins so for a formula and runs it: a log
// is anybody's text, so such a field goes out behind an apostrophe, which
// keeps it text. No field the game writes begins so; a negative number is
// still a number.
bool readsAsFormula(std::string_view field) {
    if (field.empty()) return false;
    switch (field.front()) {
        case '=':
        case '+':
        case '@':
        case '\t':
        case '\r':
            return true;
        case '-':
            return !isWholeNumber(field);
        default:
            return false;
    }
}

void appendQuotedIfNeeded(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (std::size_t from = 0;;) {
        const std::size_t quote = field.find('"', from);
        out += field.substr(from, quote == std::string_view::npos ? std::string_view::npos : quote + 1 - from);
        if (quote == std::string_view::npos) break;
        out += '"';
        from = quote + 1;
    }
    out += '"';
}

}  // namespace

void appendCsvField(std::string& out, std::string_view field) {
    if (!readsAsFormula(field)) {
        appendQuotedIfNeeded(out, field);
        return;
    }
    std::string kept;
    kept.reserve(field.size() + 1);
    kept += '\'';
    kept += field;
    appendQuotedIfNeeded(out, kept);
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
