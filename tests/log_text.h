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

// One catch as eight texts in log order, the weight as the number prints.
using CatchRow = std::array<std::string, kl::kFieldCount>;

// A row of the store as a window reads it, field by field.
inline CatchRow storedRow(const kl::CatchStore& store, std::size_t row) {
    const kl::CatchFields fields = kl::catchFields(store, row);
    CatchRow texts;
    std::copy(fields.begin(), fields.end(), texts.begin());
    return texts;
}
