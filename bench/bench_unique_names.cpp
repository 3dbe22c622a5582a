// Loading a log in which no name repeats, against a game-like log of the
// same lines and the same bytes. The unique log is the game-like one with
// every line's species, bait, base, place and date rewritten, each to a text
// of its own of the same length, so the two differ only in how often their
// names repeat. Each load, with its per-species tally, runs in a process of
// its own, the two logs alternating; first with the log's pages fresh in
// the page cache, then with them dropped from it before every load, as a
// log the game wrote long ago would be.
//
//   bench_unique_names [LINES [PAIRS]]          (defaults 1000000 and 7)
//   bench_unique_names --versus OTHER [LINES [PAIRS]]
//       each log loaded by this program and by OTHER, another build of it,
//       alternating: this build's time over OTHER's
//   bench_unique_names --write GAME UNIQUE [LINES]   writes the two logs only

#include "catch_log.h"
#include "catch_tally.h"
#include "process_measure.h"
#include "synthetic_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The line's number in base 62, filling exactly width characters.
void putCode(std::string& out, std::uint64_t number, std::size_t width) {
    static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const std::size_t at = out.size();
    out.append(width, '0');
    for (std::size_t i = width; i-- > 0 && number != 0; number /= kDigits.size()) {
        out[at + i] = kDigits[number % kDigits.size()];
    }
}

// A text of field's length, unique to line: the field's front, cut where a
// letter begins, then the line's number. Four base-62 digits tell 14 million
// lines apart; longer logs lend the code more of the field.
void putUnique(std::string& out, std::string_view field, std::uint64_t line, std::size_t codeWidth) {
    std::size_t keep = field.size() > codeWidth ? field.size() - codeWidth : 0;
    while (keep > 0 && (static_cast<unsigned char>(field[keep]) & 0xC0) == 0x80) --keep;
    out.append(field.substr(0, keep));
    putCode(out, line, field.size() - keep);
}

// The game-like log with the five name fields of every line made unique.
std::string uniqueNames(std::string_view game) {
    std::size_t codeWidth = 4;
    std::uint64_t lines = 0;
    for (char c : game) lines += c == '\n';
    for (std::uint64_t reach = 62 * 62 * 62 * 62; reach < lines; reach *= 62) ++codeWidth;

    std::string out;
    out.reserve(game.size());
    std::uint64_t line = 0;
    std::size_t start = 0;
    while (start < game.size()) {
        std::size_t end = game.find('\n', start);
        if (end == std::string_view::npos) end = game.size();
        const std::string_view text = game.substr(start, end - start);
        std::size_t fieldStart = 0;
        for (int f = 0; f < 8; ++f) {
            const std::size_t colon = f < 7 ? text.find(':', fieldStart) : std::string_view::npos;
            const std::size_t fieldEnd = colon == std::string_view::npos ? text.size() : colon;
            const std::string_view field = text.substr(fieldStart, fieldEnd - fieldStart);
            // Species, bait, base, place, date; the weight, time and depth stay.
            const bool name = f == 0 || (f >= 2 && f <= 5);
            if (name && field.size() >= codeWidth) {
                putUnique(out, field, line, codeWidth);
            } else {
                out.append(field);
            }
            if (colon == std::string_view::npos) break;
            out += ':';
            fieldStart = colon + 1;
        }
        if (end < game.size()) out += '\n';
        start = end + 1;
        ++line;
    }
    return out;
}

// Written and on disk, so that its pages can be dropped from the cache.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    if (fd < 0 || done != bytes.size() || ::fsync(fd) != 0) {
        std::cerr << "cannot write " << path << '\n';
        std::exit(1);
    }
    ::close(fd);
}

// Drops the file's pages from the page cache, so the load reads the disk.
bool evict(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool done = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return done;
}

// The child: load and tally, then print the rows loaded.
int loadChild(const std::string& path, bool cold) {
    if (cold && !evict(path)) {
        std::cerr << "cannot drop the log's pages\n";
        return 1;
    }
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(path, store, tally);
    const auto lines = kl::countLines(tally, store.rowCount());
    std::cout << store.rowCount() << ' ' << lines.size() << '\n';
    return 0;
}

struct Side {
    std::vector<double> wall, cpu;
    std::uint64_t peakKiB = 0;
    void add(const bench::CommandRun& run) {
        wall.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
};

// "median (min-max)".
std::string spread(const std::vector<double>& values) {
    const bench::Spread s = bench::spreadOf(values);
    char text[96];
    std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", s.median, s.min, s.max);
    return text;
}

struct Log {
    const char* name;
    std::string path;
};

std::string childCommand(const std::string& program, const Log& log, bool cold, const bench::TempFile& out) {
    return bench::quoted(program) + " --child " + bench::quoted(log.path) + (cold ? " --cold" : "") + " > " +
           bench::quoted(out.str());
}

// Every load must have taken every line; a log that stopped would be quick.
bool loadedAll(const bench::TempFile& out, std::uint64_t lines) {
    std::uint64_t rows = 0;
    std::istringstream(bench::readText(out.path())) >> rows;
    return rows == lines;
}

void printSide(const char* name, const Side& side, std::uint64_t fileBytes) {
    std::printf("  %-10s %26s %26s %10s %9s\n", name, spread(side.wall).c_str(),
                spread(side.cpu).c_str(), bench::kibText(side.peakKiB).c_str(),
                bench::ratioText(side.peakKiB, fileBytes).c_str());
}

// The unique log against the game-like one, alternating.
bool compareLogs(const std::string& self, const Log& unique, const Log& game, bool cold, int pairs,
                 std::uint64_t lines, std::uint64_t fileBytes) {
    bench::TempFile uniqueOut("bench-unique-out"), gameOut("bench-game-out");
    Side uniqueSide, gameSide;
    bench::PairRatios ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        const bench::RunPair run = bench::runAlternating(childCommand(self, unique, cold, uniqueOut),
                                                         childCommand(self, game, cold, gameOut), pair);
        if (run.ours.status != 0 || run.theirs.status != 0 || !loadedAll(uniqueOut, lines) ||
            !loadedAll(gameOut, lines)) {
            std::cerr << "a load failed or stopped early\n";
            return false;
        }
        uniqueSide.add(run.ours);
        gameSide.add(run.theirs);
        ratios.add(run);
    }
    std::printf("%s pages, %d alternating pairs; seconds as median (min-max)\n", cold ? "dropped" : "cached", pairs);
    std::printf("  %-10s %26s %26s %10s %9s\n", "log", "wall, s", "processor, s", "peak RSS", "peak/file");
    printSide(unique.name, uniqueSide, fileBytes);
    printSide(game.name, gameSide, fileBytes);
    std::printf("  unique/game-like ratio min/median/max: wall %s, processor %s\n", ratios.wallText().c_str(),
                ratios.cpuText().c_str());
    return true;
}

// This build against another on one log, alternating.
bool compareBuilds(const std::string& self, const std::string& other, const Log& log, int pairs,
                   std::uint64_t lines, std::uint64_t fileBytes) {
    bench::TempFile ourOut("bench-unique-ours"), theirOut("bench-unique-theirs");
    Side ours, theirs;
    bench::PairRatios ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        const bench::RunPair run = bench::runAlternating(childCommand(self, log, false, ourOut),
                                                         childCommand(other, log, false, theirOut), pair);
        if (run.ours.status != 0 || run.theirs.status != 0 || !loadedAll(ourOut, lines) ||
            !loadedAll(theirOut, lines)) {
            std::cerr << "a load failed or stopped early\n";
            return false;
        }
        ours.add(run.ours);
        theirs.add(run.theirs);
        ratios.add(run);
    }
    std::printf("%s log, cached pages, %d alternating pairs; seconds as median (min-max)\n", log.name, pairs);
    std::printf("  %-10s %26s %26s %10s %9s\n", "build", "wall, s", "processor, s", "peak RSS", "peak/file");
    printSide("this", ours, fileBytes);
    printSide("other", theirs, fileBytes);
    std::printf("  this/other ratio min/median/max: wall %s, processor %s\n", ratios.wallText().c_str(),
                ratios.cpuText().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        return loadChild(argv[2], argc > 3 && std::string(argv[3]) == "--cold");
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "--write") {
        const std::uint64_t lines = args.size() > 3 ? std::stoull(args[3]) : 1000000;
        const std::string game = bench::makeSyntheticLog(lines, 7);
        writeFile(args[1], game);
        writeFile(args[2], uniqueNames(game));
        return 0;
    }
    std::string other;
    if (args.size() >= 2 && args[0] == "--versus") {
        other = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    const std::uint64_t lines = !args.empty() ? std::stoull(args[0]) : 1000000;
    const int pairs = args.size() > 1 ? std::stoi(args[1]) : 7;

    bench::TempFile gameFile("bench-game-like"), uniqueFile("bench-unique-names");
    {
        const std::string game = bench::makeSyntheticLog(lines, 7);
        writeFile(gameFile.path(), game);
        writeFile(uniqueFile.path(), uniqueNames(game));
    }
    const auto fileBytes = std::filesystem::file_size(gameFile.path());
    if (std::filesystem::file_size(uniqueFile.path()) != fileBytes) {
        std::cerr << "the two logs differ in size\n";
        return 1;
    }
    std::printf("logs: %llu lines, %.1f MiB each\n", static_cast<unsigned long long>(lines),
                static_cast<double>(fileBytes) / (1024.0 * 1024.0));

    const std::string self = bench::selfPath(argv[0]);
    const Log unique{"unique", uniqueFile.str()}, game{"game-like", gameFile.str()};
    if (!other.empty()) {
        return compareBuilds(self, other, game, pairs, lines, fileBytes) &&
                       compareBuilds(self, other, unique, pairs, lines, fileBytes)
                   ? 0
                   : 1;
    }
    return compareLogs(self, unique, game, false, pairs, lines, fileBytes) &&
                   compareLogs(self, unique, game, true, pairs, lines, fileBytes)
               ? 0
               : 1;
}
