#pragma once

// A log held in memory, loaded as the program loads a file: the tests' way to
// fill a store and a tally from a text.

#include "catch_log.h"
#include "file_io.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

inline void loadLogText(std::string_view bytes, kl::CatchStore& store, kl::CatchTally& tally) {
    std::size_t at = 0;
    kl::LogSource source = kl::LogSource::fromReader([&](char* into, std::size_t max) {
        const std::size_t n = std::min(max, bytes.size() - at);
        if (n > 0) std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
    });
    kl::loadCatchLog(source, store, tally);
}

// The store a log text loads into, its counts left aside.
inline kl::CatchStore loadedStore(std::string_view bytes) {
    kl::CatchStore store;
    kl::CatchTally tally;
    loadLogText(bytes, store, tally);
    return store;
}

// Every line of a log text as a reader that streams the log meets it:
// take(line, weight) for each, a bad weight throwing as it does there.
template <class Take>
void readLogText(std::string_view bytes, Take take) {
    struct Sink {
        Take& take;
        void row(const kl::CatchLine& line, std::int32_t weight) { take(line, weight); }
        void badWeight(std::string_view) {}
    } sink{take};
    kl::parseCatchLines(bytes, true, sink);
}

// One catch as eight texts in log order, the weight as the number prints.
using CatchRow = std::array<std::string, kl::kFieldCount>;

// A row of the store as a window reads it, field by field.
inline CatchRow storedRow(const kl::CatchStore& store, std::size_t row) {
    const kl::CatchFields fields = kl::catchFields(store, row);
    CatchRow texts;
    std::copy(fields.begin(), fields.end(), texts.begin());
    return texts;
}
