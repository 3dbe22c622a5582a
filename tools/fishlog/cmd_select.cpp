#include "commands.h"

#include "catch_log.h"
#include "file_io.h"
#include "reference_lists.h"
#include "selection.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <set>
#include <span>
#include <string_view>

namespace fishlog {
namespace {

int entryIndex(std::span<const std::string_view> list, const std::string& value, const std::string& option) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) throw UsageError(option + ": '" + value + "' нет в списке");
    return static_cast<int>(it - list.begin());
}

// The edits take digits only, up to their length limit; anything else could
// not have been typed into the window.
std::string editText(const std::string& value, std::size_t maxDigits, const std::string& option) {
    const bool digits = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (!digits) throw UsageError(option + ": '" + value + "' — нужны только цифры");
    if (value.size() > maxDigits) {
        throw UsageError(option + ": '" + value + "' — не больше " + std::to_string(maxDigits) + " цифр");
    }
    return value;
}

// As the hour edit does: a value above 24 turns into "24", any other keeps its spelling ("05").
std::string hourText(const std::string& value, const std::string& option) {
    return kl::hourEditText(editText(value, 2, option));
}

}  // namespace

int runSelect(const Args& args) {
    std::optional<std::string> logPath, outputPath;
    kl::SelectionCriteria criteria;
    std::set<std::string> seen;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            if (logPath) throw UsageError("лишний параметр '" + arg + "'");
            logPath = arg;
            continue;
        }
        auto value = [&](int count) {
            if (i + static_cast<std::size_t>(count) >= args.size()) {
                throw UsageError(arg + ": " + (count == 1 ? "не указано значение" : "нужны два значения"));
            }
            if (!seen.insert(arg).second) throw UsageError(arg + " указан дважды");
            i += static_cast<std::size_t>(count);
            return std::span<const std::string>(&args[i + 1 - static_cast<std::size_t>(count)],
                                                static_cast<std::size_t>(count));
        };
        if (arg == "--species") {
            criteria.species = entryIndex(kl::speciesList(), value(1)[0], arg);
        } else if (arg == "--bait") {
            criteria.bait = entryIndex(kl::baitList(), value(1)[0], arg);
        } else if (arg == "--base") {
            criteria.base = entryIndex(kl::baseList(), value(1)[0], arg);
        } else if (arg == "--location") {
            criteria.location = entryIndex(kl::locationList(), value(1)[0], arg);
        } else if (arg == "--weight") {
            const auto bounds = value(2);
            criteria.minWeight = editText(bounds[0], 7, arg);
            criteria.maxWeight = editText(bounds[1], 7, arg);
        } else if (arg == "--time") {
            const auto bounds = value(2);
            criteria.minTime = hourText(bounds[0], arg);
            criteria.maxTime = hourText(bounds[1], arg);
        } else if (arg == "--depth") {
            const auto bounds = value(2);
            criteria.minDepth = editText(bounds[0], 4, arg);
            criteria.maxDepth = editText(bounds[1], 4, arg);
        } else if (arg == "--output") {
            outputPath = value(1)[0];
        } else {
            throw UsageError("неизвестный параметр '" + arg + "'");
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");

    const auto log = loadLog(*logPath, false);
    if (!log) return kDataError;
    const kl::CatchStore& store = log->store;

    // A bad row throws here, before anything is printed.
    const kl::SelectionResult result = kl::runSelection(store, criteria);
    if (result.status == kl::SelectionStatus::ReversedBounds) {
        printError(std::string(kl::kReversedBoundsMessage));
        return kDataError;
    }
    // Written before anything is printed, so a failed write leaves standard output empty.
    if (outputPath) kl::saveSelection(kl::utf8ToPath(*outputPath), store, result.rows);
    if (result.count == 0) return kDone;
    std::string out;
    for (const std::uint32_t row : result.rows) {
        out += kl::formatCatchLine(store, row);
        out += '\n';
    }
    std::cout << out;
    printError(kl::selectionCountLine(result.count));
    printError(kl::selectionWeightLine(result.heaviest));
    return kDone;
}

}  // namespace fishlog
