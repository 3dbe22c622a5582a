#include "selection_reader.h"

#include "catch_log.h"
#include "errors.h"
#include "int_text.h"
#include "query_reading.h"
#include "reference_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kl {
namespace {

// One piece's selected lines, as select writes them, held until the pieces
// before it are written: in memory up to kHeldInMemory, beyond that in an
// unnamed temporary file, so that what waits costs little memory however
// much is selected. Where no temporary file can be had, the rest stays in
// memory. A log read in order, whole, has nothing to wait for: its lines go
// to selected as they come.
class SelectedPiece {
public:
    explicit SelectedPiece(SelectedLines* direct = nullptr) : direct_(direct) {}

    void add(const ReadRow& read) {
        const CatchLine& line = read.line();
        const std::int32_t weight = read.weight();
        if (weight > heaviest_) heaviest_ = weight;
        ++count_;
        // Nearly every line is written as the store would show it: its own
        // bytes then are the text, with no need to put it together again.
        const bool asWritten =
            everyFieldEnded(line.cut.data()) && isPlainNumber(line.field(static_cast<int>(Field::Weight)));
        if (direct_ && asWritten) {
            direct_->line({line.text, line.length});
            return;
        }
        if (asWritten) {
            held_.append(line.text, line.length);
        } else {
            // The weight as the store would show it, not as the log spells it.
            const std::string weightText = intToText(weight);
            CatchFields fields;
            for (int f = 0; f < kFieldCount; ++f) fields[static_cast<std::size_t>(f)] = line.field(f);
            fields[static_cast<std::size_t>(Field::Weight)] = weightText;
            if (direct_) {
                held_.clear();
                appendCatchLine(held_, fields);
                direct_->line(held_);
                return;
            }
            appendCatchLine(held_, fields);
        }
        held_ += '\n';
        if (held_.size() >= kHeldInMemory) spill();
    }

    // Hands every line held to selected, in order.
    void writeTo(SelectedLines& selected) {
        if (direct_) return;
        if (file_) {
            std::rewind(file_.get());
            std::string bytes(kHeldInMemory, '\0');
            std::size_t carried = 0;  // the start of a line the last read cut short
            for (std::uint64_t left = inFile_; left > 0;) {
                if (carried == bytes.size()) bytes.resize(2 * bytes.size());
                const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, bytes.size() - carried));
                const std::size_t got = std::fread(bytes.data() + carried, 1, want, file_.get());
                if (got == 0) throw std::runtime_error("Не удаётся прочитать временный файл выборки");
                left -= got;
                const std::string_view read(bytes.data(), carried + got);
                const std::size_t whole = read.rfind('\n') + 1;  // 0 when no line ended
                if (whole > 0) selected.lines(read.substr(0, whole));
                carried = read.size() - whole;
                std::memmove(bytes.data(), bytes.data() + whole, carried);
            }
            file_.reset();
        }
        if (!held_.empty()) selected.lines(held_);
        held_.clear();
    }

    std::uint64_t count() const { return count_; }
    std::int32_t heaviest() const { return heaviest_; }

private:
    static constexpr std::size_t kHeldInMemory = std::size_t{1} << 20;
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void spill() {
        if (noFile_) return;
        if (!file_) {
            // Removed by the system when it is closed, or when the process ends.
            file_.reset(std::tmpfile());
            if (!file_) {
                noFile_ = true;
                return;
            }
            std::setvbuf(file_.get(), nullptr, _IONBF, 0);
        }
        const std::size_t written = std::fwrite(held_.data(), 1, held_.size(), file_.get());
        inFile_ += written;
        held_.erase(0, written);
        if (!held_.empty()) noFile_ = true;
    }

    SelectedLines* direct_;
    std::string held_;  // the lines held, each with its line end; with direct_, a line's room reused
    std::unique_ptr<std::FILE, Close> file_;
    std::uint64_t inFile_ = 0;
    bool noFile_ = false;
    std::uint64_t count_ = 0;
    std::int32_t heaviest_ = 0;
};



}  // namespace

bool textsRepeat(const LogSource& source, bool dates, bool unlisted) {
    constexpr std::size_t kStretch = std::size_t{64} << 10;
    constexpr int kStretches = 4;
    struct Sample {
        bool dates;
        bool unlisted;
        std::vector<std::string> texts;
        std::size_t rows = 0;
        void row(const CatchLine& line, std::int32_t) {
            ++rows;
            if (dates) texts.emplace_back(line.field(static_cast<int>(Field::Date)));
            const std::string_view name = line.field(static_cast<int>(Field::FishName));
            if (unlisted && listPosition(Field::FishName, name) == RowKeys::kNoEntry) texts.emplace_back(name);
        }
        void badWeight(std::string_view) {}
    };
    const std::uint64_t size = source.size();
    std::string bytes(kStretch, '\0');
    std::vector<std::string> before;  // the texts of the stretches before, sorted
    std::size_t texts = 0, rows = 0, met = 0, later = 0;
    for (int i = 0; i < kStretches; ++i) {
        const std::size_t got = source.readAt(size / kStretches * static_cast<std::uint64_t>(i), bytes.data(), kStretch);
        const std::string_view read(bytes.data(), got);
        // Whole lines only, from the first line end on (the file's first line is whole).
        const std::size_t from = i == 0 ? 0 : read.find('\n') + 1;
        const std::size_t to = read.rfind('\n') + 1;
        if ((from == 0 && i != 0) || to <= from) continue;
        Sample sample{dates, unlisted, {}, 0};
        try {
            parseCatchLines(read.substr(from, to - from), false, sample);
        } catch (const Error&) {
            // A bad weight ends the stretch there; the count itself reports it.
        }
        std::sort(sample.texts.begin(), sample.texts.end());
        sample.texts.erase(std::unique(sample.texts.begin(), sample.texts.end()), sample.texts.end());
        texts += sample.texts.size();
        rows += sample.rows;
        if (!before.empty()) {
            later += sample.texts.size();
            for (const std::string& text : sample.texts) met += std::binary_search(before.begin(), before.end(), text);
        }
        before.insert(before.end(), sample.texts.begin(), sample.texts.end());
        std::sort(before.begin(), before.end());
    }
    return texts * 4 <= rows || met * 8 >= later;
}

namespace {

// The pieces a count by texts reads the log in: one, where its texts do not
// repeat; as asked, where a test sets the pieces' size.
PieceOptions piecesForTexts(const LogSource& source, const PieceOptions& pieces, bool dates, bool unlisted) {
    PieceOptions chosen = pieces;
    if (pieces.pieceBytes == 0 && source.readsInPieces() && (dates || unlisted) &&
        pieces_detail::plan(source.size(), pieces).count > 1 && !textsRepeat(source, dates, unlisted)) {
        chosen.threads = 1;
    }
    return chosen;
}

}  // namespace

ReadSelection selectWhileReading(LogSource& source, const SelectionCriteria& criteria, SelectedLines& selected,
                                 const PieceOptions& options) {
    ReadSelection result;
    const auto make = [&selected](std::size_t piece) {
        return SelectedPiece(piece == kWholeLog ? &selected : nullptr);
    };
    const auto take = [&](SelectedPiece& piece) {
        result.count += piece.count();
        if (piece.heaviest() > result.heaviest) result.heaviest = piece.heaviest();
        piece.writeTo(selected);
    };
    const bool done = readQuerying(source, &criteria, make, take, options).has_value();
    if (!done) {
        result = {};
        result.status = SelectionStatus::ReversedBounds;
    }
    return result;
}

std::uint64_t askWhileReading(LogSource& source, BaitQuestion& question, const PieceOptions& options) {
    return *readQuerying(
        source, nullptr, [&question] { return question.askedAgain(); },
        [&question](BaitQuestion& piece) { question.merge(piece); }, options);
}

ReadChart chartWhileReading(LogSource& source, ChartKind kind, const SelectionCriteria* criteria,
                            const CatchPeriod& period, const PieceOptions& options) {
    // The period after the criteria, to the rows they leave.
    struct Counting {
        ChartCounter counter;
        const CatchPeriod* period;
        bool whole;
        void add(const ReadRow& read) {
            if (whole || period->contains(read.field(Field::Date))) counter.add(read);
        }
    };
    ChartCounter counter(kind);
    ReadChart result;
    if (!readQuerying(
            source, criteria, [kind, &period] { return Counting{ChartCounter(kind), &period, period.wholeLog()}; },
            [&counter](Counting& piece) { counter.merge(piece.counter); },
            piecesForTexts(source, options, kind == ChartKind::Day, false))) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    result.series = counter.series();
    return result;
}

namespace {

// Counts the log, or with criteria the rows select would give, each piece
// into a counter of its own; false when the query was refused.
bool countTotals(LogSource& source, TotalsCounter& counter, const TotalsOptions& options,
                 const SelectionCriteria* criteria, const PieceOptions& pieces) {
    struct Counting {
        TotalsCounter counter;
        const CatchPeriod* period;
        // The period after the criteria, to the rows they select.
        void add(const ReadRow& read) {
            const std::string_view date = read.field(Field::Date);
            if (period->contains(date)) counter.add(read.field(Field::FishName), read.weight(), date);
        }
    };
    const auto make = [&options] { return Counting{TotalsCounter(options), &options.period}; };
    const auto take = [&counter](Counting& piece) { counter.merge(piece.counter); };
    const bool dates = !options.day && options.tables != TotalsTables::Species;
    const bool unlisted = options.tables != TotalsTables::Days;
    return readQuerying(source, criteria, make, take, piecesForTexts(source, pieces, dates, unlisted)).has_value();
}

}  // namespace

ReadTotals totalsWhileReading(LogSource& source, const TotalsOptions& options, const SelectionCriteria* criteria,
                              const PieceOptions& pieces) {
    TotalsCounter counter(options);
    ReadTotals result;
    if (!countTotals(source, counter, options, criteria, pieces)) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    result.totals = counter.takeTotals();
    return result;
}

SelectionStatus totalsWhileReading(LogSource& source, const TotalsOptions& options, const SelectionCriteria* criteria,
                                   const std::function<void(const TotalsRow&)>& take, const PieceOptions& pieces) {
    TotalsCounter counter(options);
    if (!countTotals(source, counter, options, criteria, pieces)) return SelectionStatus::ReversedBounds;
    counter.eachRow(options.tables, take);
    return SelectionStatus::Done;
}

}  // namespace kl
