#include "catch_append.h"

#include "catch_log.h"
#include "errors.h"

#include <string>

namespace kl {
namespace {

void copyRows(const CatchStore& from, CatchStore& to) {
    for (std::size_t row = 0; row < from.rowCount(); ++row) to.appendOwnedRow(from.row(row), from.weight(row));
}

}  // namespace

std::size_t wholeLinesLength(std::string_view bytes) {
    const auto lastEnd = bytes.rfind('\n');
    return lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
}

std::size_t appendCatchLog(std::string_view newBytes, CatchStore& store, CatchTally& tally) {
    const std::size_t taken = wholeLinesLength(newBytes);
    if (taken == 0) return 0;
    // The appended lines go through the loader itself, so that a line reads
    // the same whether it came with the load or after it.
    CatchStore added;
    try {
        parseCatchLog(std::string(newBytes.substr(0, taken)), added, tally);
    } catch (const ConversionError&) {
        copyRows(added, store);
        store.setPendingOwnedName(added.field(added.rowCount(), Field::FishName));
        throw;
    }
    copyRows(added, store);
    return taken;
}

}  // namespace kl
