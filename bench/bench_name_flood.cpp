// Loading a log whose names were chosen to share one hash, against a log of
// random names of the same shape: 65,536 distinct eight-byte names, each
// used in turn, so no row repeats the name before it. The names of the
// flooding log all share one value of the hash the name dictionaries used
// when its key was fixed (kept below as fixedSeedHash), so this shows what a
// log could do to that hash, and that today's keyed one does not care.
// Each load runs in a process of its own, the two logs alternating.
//
//   bench_name_flood [LINES [RUNS]]    (defaults 1000000 and 5)
//   bench_name_flood --write FLOOD RANDOM [LINES]   writes the two logs only

#include "catch_log.h"
#include "catch_tally.h"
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
    if (argc >= 4 && std::string(argv[1]) == "--write") {
        const std::uint64_t lines = argc > 4 ? std::stoull(argv[4]) : 1000000;
        writeLog(argv[2], collidingNames(0x5EED5EEDu), lines);
        writeLog(argv[3], randomNames(), lines);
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
    std::vector<double> floodSeconds, plainSeconds, floodCpu, plainCpu, ratios;
    for (int run = 0; run < runs; ++run) {
        const bench::CommandRun a = bench::runMeasured(bench::quoted(self) + " --child " + flood.str() + " >/dev/null");
        const bench::CommandRun b = bench::runMeasured(bench::quoted(self) + " --child " + plain.str() + " >/dev/null");
        if (a.status != 0 || b.status != 0) {
            std::cerr << "a load failed\n";
            return 1;
        }
        floodSeconds.push_back(a.seconds);
        plainSeconds.push_back(b.seconds);
        floodCpu.push_back(a.cpuSeconds);
        plainCpu.push_back(b.cpuSeconds);
        ratios.push_back(a.seconds / b.seconds);
    }
    auto line = [](const char* what, const std::vector<double>& values) {
        const bench::Spread s = bench::spreadOf(values);
        std::cout << what << ": median " << s.median << ", min " << s.min << ", max " << s.max << '\n';
    };
    line("names sharing one old hash, load process (s)", floodSeconds);
    line("random names, load process (s)", plainSeconds);
    line("names sharing one old hash, processor (s)", floodCpu);
    line("random names, processor (s)", plainCpu);
    line("ratio, run by run", ratios);
    return 0;
}
