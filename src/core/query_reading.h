#pragma once

// The one way fishlog's readers run a query over a log they do not keep:
// every piece of the log (see scanCatchLogInPieces) runs a query of its own
// and counts into a part of its own, the parts handed back in log order.
// The end is the one loading the log and then running the query over the
// store gives: a bad weight anywhere throws first, whatever the query met
// before it; then a criteria edit that does not convert, then the reversed
// bounds; then the first row in log order the query cannot convert, the
// rows before it counted and none after.

#include "catch_log.h"
#include "errors.h"
#include "log_pieces.h"
#include "row_keys.h"
#include "selection.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace kl {

// make() gives each piece its part, called on any of the reading threads
// (make(piece) where it takes the piece's number, see scanCatchLogInPieces);
// a part's add(const ReadRow&) is given the rows the criteria select (every
// row without criteria); take(part) is given the parts on the caller's
// thread in log order, up to and with the one whose query stopped. Returns
// the number of rows read, or nullopt for reversed bounds.
template <class Make, class Take>
std::optional<std::uint64_t> readQuerying(LogSource& source, const SelectionCriteria* criteria, Make&& make,
                                          Take&& take, const PieceOptions& options = {}) {
    std::optional<SelectionQuery> query;
    std::exception_ptr refused;
    if (criteria) {
        try {
            query.emplace(*criteria);
        } catch (const Error&) {
            refused = std::current_exception();
        }
    }
    // Without a row to take, the log is still read through for its bad weights.
    const bool scans = !criteria || (query && !query->reversedBounds() && !query->selectsNothing());
    const auto makeFor = [&make](std::size_t piece) { return pieces_detail::makeFor(make, piece); };
    using Part = decltype(makeFor(0));
    struct Sink {
        std::optional<SelectionQuery> query;  // each piece's own: the query keeps what it learns of the rows
        bool scans;
        Part part;
        std::exception_ptr stopped = nullptr;
        std::uint64_t rows = 0;
        PositionMemo memo{};

        void row(const CatchLine& line, std::int32_t weight) {
            ++rows;
            if (!scans) return;
            const ReadRow read(line, weight, &memo);
            if (query) {
                try {
                    std::int32_t matched = 0;
                    if (!query->matches(read, matched)) return;
                } catch (const Error&) {
                    stopped = std::current_exception();
                    scans = false;
                    return;
                }
            }
            part.add(read);
        }
        void badWeight(std::string_view) {}
    };
    std::uint64_t rows = 0;
    std::exception_ptr stopped;
    scanCatchLogInPieces(
        source, [&](std::size_t piece) { return Sink{scans ? query : std::nullopt, scans, makeFor(piece)}; },
        [&](Sink& sink) {
            rows += sink.rows;
            if (stopped) return;
            take(sink.part);
            stopped = sink.stopped;
        },
        options);

    if (refused) std::rethrow_exception(refused);
    if (query && query->reversedBounds()) return std::nullopt;
    if (stopped) std::rethrow_exception(stopped);
    return rows;
}

}  // namespace kl
