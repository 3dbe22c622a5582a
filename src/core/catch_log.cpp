#include "catch_log.h"

#include "errors.h"
#include "file_io.h"
#include "int_text.h"
#include "safe_save.h"
#include "text_codec.h"

#include <algorithm>
#include <cstring>

namespace kl {
namespace {

// Cuts one field from the front: the text before the first colon, which is
// removed with its colon. Without a colon the field is empty and the text is
// left alone, so the rest of a short line ends up in the last field.
std::string_view cutField(std::string_view& text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {};
    auto field = text.substr(0, colon);
    text.remove_prefix(colon + 1);
    return field;
}

void parseLine(std::string_view line, bool checkUtf8, CatchStore& store, CatchTally& tally) {
    if (checkUtf8 && !isValidUtf8(line)) line = {};
    std::array<std::string_view, kFieldCount> fields;
    fields[0] = cutField(line);
    const auto weightText = cutField(line);
    const auto weight = parseInt32(weightText);
    if (!weight) {
        store.setPendingName(fields[0]);
        throw ConversionError(weightText);
    }
    fields[1] = weightText;
    for (int f = 2; f < kFieldCount - 1; ++f) fields[f] = cutField(line);
    fields[kFieldCount - 1] = line;
    store.appendRow(fields, *weight);
    using enum Field;
    auto at = [&](Field f) { return fields[static_cast<int>(f)]; };
    tally.add(at(FishName), *weight, at(Bait), at(Base), at(Location), at(Date), at(Time), at(Depth));
}

}  // namespace

void parseCatchLog(std::string bytes, CatchStore& store, CatchTally& tally) {
    FileBytes copy{makeLargeBytes(bytes.size()), bytes.size()};
    std::memcpy(copy.data.get(), bytes.data(), bytes.size());
    parseCatchLog(std::move(copy), store, tally);
}

void parseCatchLog(FileBytes bytes, CatchStore& store, CatchTally& tally) {
    store.setBuffer(std::move(bytes));
    const std::string_view all = store.buffer();
    // A log is nearly always valid as a whole; only then is it worth asking
    // line by line which lines are not.
    const bool checkEachLine = !isValidUtf8(all);
    store.reserveRows(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
    std::size_t start = 0;
    while (start < all.size()) {
        const void* found = std::memchr(all.data() + start, '\n', all.size() - start);
        const std::size_t end = found ? static_cast<const char*>(found) - all.data() : all.size();
        std::string_view line = all.substr(start, end - start);
        if (found && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        parseLine(line, checkEachLine, store, tally);
        start = end + 1;
    }
}

void loadCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally) {
    parseCatchLog(readWholeFileBytes(path), store, tally);
}

std::string formatCatchLine(const CatchStore& store, std::size_t row) {
    std::string line;
    for (int f = 0; f < kFieldCount; ++f) {
        if (f > 0) line += ':';
        line += store.field(row, static_cast<Field>(f));
    }
    return line;
}

std::string formatCatchLog(const CatchStore& store, std::span<const std::uint32_t> rows) {
    std::string text;
    for (auto row : rows) {
        text += formatCatchLine(store, row);
        text += "\r\n";
    }
    return text;
}

void saveSelection(const std::filesystem::path& path, const CatchStore& store, std::span<const std::uint32_t> rows) {
    if (rows.empty()) return;
    saveFile(path, formatCatchLog(store, rows));
}

}  // namespace kl
