// Loading a log whose names were chosen to share one hash, against a log of
// random names of the same shape: 65,536 distinct eight-byte names, each
// used in turn, so no row repeats the name before it. The names of the
// flooding log all share one value of the hash the name dictionaries used
// when its key was fixed (kept below as fixedSeedHash), so this shows what a
// log could do to that hash, and that today's keyed one does not care.
// Each load runs in a process of its own, the two logs alternating.
//
//
// A second pair does the same to the dates, for «Итоги» and the day chart:
// 65,536 sixteen-byte dates sharing one value of std::hash (the hash the
// totals used before they were keyed), against random ones of the same
// length; each process loads the log, counts the totals and the day chart
// of the store, then the totals by day again while reading the log, as
// `fishlog totals --by day` does.
//
// A third pair floods the personal bests with species names in no list:
// the same sixteen-byte texts sharing one value of std::hash (the hash the
// bests' names in no list were found by before they were keyed) written as
// species, against the random ones; each process counts the bests while
// reading the log, as `fishlog bests` does, then loads it and counts the
// store's, as «Личные рекорды» does.
//
//   bench_name_flood [LINES [RUNS]]    (defaults 1000000 and 5)
//   bench_name_flood --write FLOOD RANDOM [LINES]   writes the two logs only
//   bench_name_flood --write-dates FLOOD RANDOM [LINES]   the same for the dates
//   bench_name_flood --write-species FLOOD RANDOM [LINES]   the same for the species

#include "bests_reader.h"
#include "catch_log.h"
#include "catch_tally.h"
#include "catch_totals.h"
#include "chart_series.h"
#include "selection_reader.h"
#include "process_measure.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::size_t kNames = 65536;
constexpr std::uint64_t kMul = 0xBF58476D1CE4E5B9ULL;
constexpr std::uint64_t kStart = 0x9E3779B97F4A7C15ULL ^ 8;  // the seed, mixed with the length 8

// The dictionaries' old hash for an eight-byte text.
std::uint32_t fixedSeedHash(const char* text) {
    std::uint64_t word;
    std::memcpy(&word, text, 8);
    std::uint64_t h = (kStart ^ word) * kMul;
    h ^= h >> 31;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uint64_t undoShiftXor(std::uint64_t value, int shift) {
    std::uint64_t x = value;
    for (int done = shift; done < 64; done += shift) x = value ^ (x >> shift);
    return x;
}

std::uint64_t inverseOf(std::uint64_t odd) {
    std::uint64_t inverse = odd;  // Newton's iteration, each step doubling the correct low bits
    for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}

// A name byte of the log: printable ASCII, no colon.
bool fitsName(unsigned char c) { return c >= 0x20 && c < 0x7F && c != ':'; }

// Names whose old hash is target. The old hash is a bijection of the eight
// bytes up to its last fold, so each try picks the folded value's upper
// half freely, undoes the mixing and keeps the bytes when they spell a name.
std::vector<std::string> collidingNames(std::uint32_t target) {
    const std::uint64_t mulInverse = inverseOf(kMul);
    std::mt19937_64 random(12345);
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    while (names.size() < kNames) {
        const std::uint64_t upper = random() >> 32;
        const std::uint64_t h = (upper << 32) | (upper ^ target);
        const std::uint64_t word = (undoShiftXor(undoShiftXor(h, 29), 31) * mulInverse) ^ kStart;
        char bytes[8];
        std::memcpy(bytes, &word, 8);
        bool fits = true;
        for (char c : bytes) fits = fits && fitsName(static_cast<unsigned char>(c));
        if (!fits) continue;
        std::string name(bytes, 8);
        if (fixedSeedHash(name.data()) != target) {
            std::cerr << "the inverted hash does not match\n";
            std::exit(1);
        }
        if (seen.insert(name).second) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> randomNames() {
    std::mt19937_64 random(54321);
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    while (names.size() < kNames) {
        std::string name(8, ' ');
        for (char& c : name) {
            do c = static_cast<char>(0x20 + random() % 95);
            while (c == ':');
        }
        if (seen.insert(name).second) names.push_back(std::move(name));
    }
    return names;
}

// libstdc++'s std::hash of a sixteen-byte text: its Murmur-like
// _Hash_bytes with the library's fixed seed, two words and no tail.
constexpr std::uint64_t kStdMul = (std::uint64_t{0xc6a4a793u} << 32) + 0x5bd1e995u;
constexpr std::uint64_t kStdSeed = 0xc70f6907u;
std::uint64_t shiftMix(std::uint64_t v) { return v ^ (v >> 47); }
std::uint64_t stdWord(std::uint64_t word) { return shiftMix(word * kStdMul) * kStdMul; }
std::uint64_t stdHash16(const char* text) {
    std::uint64_t a, b;
    std::memcpy(&a, text, 8);
    std::memcpy(&b, text + 8, 8);
    std::uint64_t h = kStdSeed ^ (16 * kStdMul);
    h = (h ^ stdWord(a)) * kStdMul;
    h = (h ^ stdWord(b)) * kStdMul;
    return shiftMix(shiftMix(h) * kStdMul);
}

// Dates whose std::hash is target: the first word is drawn, the second is
// the one word that brings the hash to target, kept when it spells a date.
std::vector<std::string> collidingDates(std::uint64_t target) {
    const std::uint64_t mulInverse = inverseOf(kStdMul);
    // The state before the final mix, and the one before the second word.
    const std::uint64_t last = undoShiftXor(undoShiftXor(target, 47) * mulInverse, 47) * mulInverse;
    std::mt19937_64 random(777);
    std::unordered_set<std::string> seen;
    std::vector<std::string> dates;
    while (dates.size() < kNames) {
        char bytes[16];
        for (int i = 0; i < 8; ++i) {
            do bytes[i] = static_cast<char>(0x20 + random() % 95);
            while (bytes[i] == ':');
        }
        std::uint64_t a;
        std::memcpy(&a, bytes, 8);
        const std::uint64_t before = ((kStdSeed ^ (16 * kStdMul)) ^ stdWord(a)) * kStdMul;
        const std::uint64_t mixed = last ^ before;  // stdWord(b)
        const std::uint64_t b = undoShiftXor(mixed * mulInverse, 47) * mulInverse;
        std::memcpy(bytes + 8, &b, 8);
        bool fits = true;
        for (int i = 8; i < 16; ++i) fits = fits && fitsName(static_cast<unsigned char>(bytes[i]));
        if (!fits) continue;
        std::string date(bytes, 16);
        if (std::hash<std::string_view>{}(date) != target || stdHash16(date.data()) != target) {
            std::cerr << "the inverted std::hash does not match\n";
            std::exit(1);
        }
        if (seen.insert(date).second) dates.push_back(std::move(date));
    }
    return dates;
}

std::vector<std::string> randomDates() {
    std::mt19937_64 random(4321);
    std::unordered_set<std::string> seen;
    std::vector<std::string> dates;
    while (dates.size() < kNames) {
        std::string date(16, ' ');
        for (char& c : date) {
            do c = static_cast<char>(0x20 + random() % 95);
            while (c == ':');
        }
        if (seen.insert(date).second) dates.push_back(std::move(date));
    }
    return dates;
}

void writeLog(const std::filesystem::path& path, const std::vector<std::string>& names, std::uint64_t lines) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    for (std::uint64_t i = 0; i < lines; ++i) {
        chunk += names[i % names.size()];
        chunk += ":1250:Мотыль:Волга:Островки:12.05.2021:05-10:350\r\n";
        if (chunk.size() > (1u << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
}

void writeDateLog(const std::filesystem::path& path, const std::vector<std::string>& dates, std::uint64_t lines) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    for (std::uint64_t i = 0; i < lines; ++i) {
        chunk += "Щука:1250:Мотыль:Волга:Островки:";
        chunk += dates[i % dates.size()];
        chunk += ":05-10:350\r\n";
        if (chunk.size() > (1u << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
}

// Load, «Итоги» and the day chart of the store, then the totals by day read from the file.
int totalsChild(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(path, store, tally);
    const kl::CatchTotals totals = kl::catchTotals(store);
    const kl::ChartSeries days = kl::chartSeries(store, kl::ChartKind::Day);
    kl::LogSource source = kl::LogSource::open(path, kl::LogSource::Accept::FilesAndStreams);
    const kl::ReadTotals read = kl::totalsWhileReading(source, {.day = std::nullopt, .tables = kl::TotalsTables::Days}, nullptr);
    std::cout << bench::secondsSince(start) << ' ' << totals.days.size() << ' ' << days.bars.size() << ' '
              << read.totals.days.size() << '\n';
    return 0;
}

// The bests read from the file, then those of the loaded store.
int bestsChild(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    kl::LogSource source = kl::LogSource::open(path, kl::LogSource::Accept::FilesAndStreams);
    const kl::ReadBests read = kl::bestsWhileReading(source, nullptr, kl::CatchPeriod{});
    std::size_t readRows = 0;
    read.bests.eachRow([&readRows](const kl::BestLine&) { ++readRows; });
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(path, store, tally);
    const kl::PersonalBests stored = kl::personalBests(store);
    std::cout << bench::secondsSince(start) << ' ' << readRows << ' ' << stored.species.size() << '\n';
    return 0;
}

int loadChild(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(path, store, tally);
    std::cout << bench::secondsSince(start) << ' ' << store.rowCount() << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return loadChild(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--totals-child") return totalsChild(argv[2]);
    if (argc >= 4 && std::string(argv[1]) == "--write") {
        const std::uint64_t lines = argc > 4 ? std::stoull(argv[4]) : 1000000;
        writeLog(argv[2], collidingNames(0x5EED5EEDu), lines);
        writeLog(argv[3], randomNames(), lines);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--bests-child") return bestsChild(argv[2]);
    if (argc >= 4 && std::string(argv[1]) == "--write-species") {
        const std::uint64_t lines = argc > 4 ? std::stoull(argv[4]) : 1000000;
        writeLog(argv[2], collidingDates(0x5EED5EED5EED5EEDull), lines);
        writeLog(argv[3], randomDates(), lines);
        return 0;
    }
    if (argc >= 4 && std::string(argv[1]) == "--write-dates") {
        const std::uint64_t lines = argc > 4 ? std::stoull(argv[4]) : 1000000;
        writeDateLog(argv[2], collidingDates(0x5EED5EED5EED5EEDull), lines);
        writeDateLog(argv[3], randomDates(), lines);
        return 0;
    }
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const int runs = argc > 2 ? std::stoi(argv[2]) : 5;

    bench::TempFile flood("bench-flood"), plain("bench-random-names");
    writeLog(flood.path(), collidingNames(0x5EED5EEDu), lines);
    writeLog(plain.path(), randomNames(), lines);
    std::cout << "logs: " << lines << " lines, " << kNames << " distinct eight-byte names, "
              << std::filesystem::file_size(flood.path()) / (1024.0 * 1024.0) << " MiB each\n";

    const std::string self = bench::selfPath(argv[0]);
    const auto pairOf = [&](const char* child, const bench::TempFile& a, const bench::TempFile& b,
                            const std::string& what) {
        std::vector<double> aSeconds, bSeconds, aCpu, bCpu, ratios;
        for (int run = 0; run < runs; ++run) {
            const bench::CommandRun x =
                bench::runMeasured(bench::quoted(self) + " " + child + " " + a.str() + " >/dev/null");
            const bench::CommandRun y =
                bench::runMeasured(bench::quoted(self) + " " + child + " " + b.str() + " >/dev/null");
            if (x.status != 0 || y.status != 0) {
                std::cerr << "a run failed\n";
                std::exit(1);
            }
            aSeconds.push_back(x.seconds);
            bSeconds.push_back(y.seconds);
            aCpu.push_back(x.cpuSeconds);
            bCpu.push_back(y.cpuSeconds);
            ratios.push_back(x.seconds / y.seconds);
        }
        auto line = [](const std::string& label, const std::vector<double>& values) {
            const bench::Spread s = bench::spreadOf(values);
            std::cout << label << ": median " << s.median << ", min " << s.min << ", max " << s.max << '\n';
        };
        line(what + " sharing one old hash, process (s)", aSeconds);
        line("random " + what + ", process (s)", bSeconds);
        line(what + " sharing one old hash, processor (s)", aCpu);
        line("random " + what + ", processor (s)", bCpu);
        line("ratio, run by run", ratios);
    };
    pairOf("--child", flood, plain, "names");

    bench::TempFile dateFlood("bench-date-flood"), datePlain("bench-random-dates");
    writeDateLog(dateFlood.path(), collidingDates(0x5EED5EED5EED5EEDull), lines);
    writeDateLog(datePlain.path(), randomDates(), lines);
    std::cout << "logs: " << lines << " lines, " << kNames << " distinct sixteen-byte dates; load, «Итоги», "
              << "the day chart and totals by day while reading\n";
    pairOf("--totals-child", dateFlood, datePlain, "dates");

    bench::TempFile speciesFlood("bench-species-flood"), speciesPlain("bench-random-species");
    writeLog(speciesFlood.path(), collidingDates(0x5EED5EED5EED5EEDull), lines);
    writeLog(speciesPlain.path(), randomDates(), lines);
    std::cout << "logs: " << lines << " lines, " << kNames << " distinct sixteen-byte species in no list; "
              << "the bests while reading, then the load and the store's bests\n";
    pairOf("--bests-child", speciesFlood, speciesPlain, "species");
    return 0;
}
