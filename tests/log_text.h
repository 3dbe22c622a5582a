#pragma once

// A log held in memory, loaded as the program loads a file: the tests' way to
// fill a store and a tally from a text.

#include "catch_log.h"
#include "file_io.h"

#include <algorithm>
#include <cstring>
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
