#include "selection_reader.h"

#include "catch_log.h"
#include "errors.h"
#include "int_text.h"

#include <exception>
#include <optional>

namespace kl {
namespace {

struct SelectingSink {
    SelectionQuery* query;  // null: nothing to select, the log is only read through
    ReadSelection& result;
    std::exception_ptr stopped;  // the query's error; the rest is read for a bad weight

    void row(const CatchLine& line, std::int32_t weight) {
        if (!query) return;
        try {
            if (!query->matches(line.field(0), weight, line.field(2), line.field(3), line.field(4),
                                line.field(6), line.field(7))) {
                return;
            }
        } catch (const Error&) {
            stopped = std::current_exception();
            query = nullptr;
            return;
        }
        if (weight > result.heaviest) result.heaviest = weight;
        ++result.count;
        // As the store shows the row: the weight as the number prints ("0042" shows 42).
        for (int f = 0; f < kFieldCount; ++f) {
            if (f > 0) result.lines += ':';
            if (f == static_cast<int>(Field::Weight)) {
                result.lines += intToText(weight);
            } else {
                result.lines += line.field(f);
            }
        }
        result.lines += '\n';
    }
    void badWeight(std::string_view) {}
};

}  // namespace

ReadSelection selectWhileReading(LogSource& source, const SelectionCriteria& criteria) {
    ReadSelection result;
    std::optional<SelectionQuery> query;
    std::exception_ptr refused;  // a criteria edit that does not convert
    try {
        query.emplace(criteria);
    } catch (const Error&) {
        refused = std::current_exception();
    }
    const bool scans = query && !query->reversedBounds() && !query->selectsNothing();
    SelectingSink sink{scans ? &*query : nullptr, result, nullptr};
    scanCatchLog(source, sink);

    if (refused) std::rethrow_exception(refused);
    if (query->reversedBounds()) {
        result = {};
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    if (sink.stopped) std::rethrow_exception(sink.stopped);
    return result;
}

std::string selectionLogText(const ReadSelection& selection) {
    std::string text;
    text.reserve(selection.lines.size() + selection.count);
    std::size_t at = 0;
    while (at < selection.lines.size()) {
        const std::size_t end = selection.lines.find('\n', at);
        text.append(selection.lines, at, end - at);
        text += "\r\n";
        at = end + 1;
    }
    return text;
}

}  // namespace kl
