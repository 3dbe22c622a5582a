#pragma once

// Small helpers for the benchmarks that compare the core with awk: run a
// shell command timed, read peak memory, keep a temporary file.

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

// The smallest, the median and the largest of a run's figures.
struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A memory figure of this process from /proc/self/status ("VmHWM:",
// "VmRSS:") in KiB, where the platform tells it.
inline std::optional<std::uint64_t> statusKiB(const char* field) {
#ifdef __linux__
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::string(field).size()));
    }
#else
    static_cast<void>(field);
#endif
    return std::nullopt;
}

// Peak resident memory of this process in KiB.
inline std::optional<std::uint64_t> peakMemoryKiB() { return statusKiB("VmHWM:"); }

inline std::string kibText(std::uint64_t kib) {
    if (kib == 0) return "n/a";
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << static_cast<double>(kib) / 1024.0 << " MiB";
    return text.str();
}

inline std::string ratioText(std::uint64_t kib, std::uint64_t fileBytes) {
    if (kib == 0 || fileBytes == 0) return "n/a";
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(2);
    text << static_cast<double>(kib) * 1024.0 / static_cast<double>(fileBytes);
    return text.str();
}

inline std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        if (c == '\'') result += "'\\''";
        else result += c;
    }
    return result + "'";
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file in the temporary folder, removed when this goes.
class TempFile {
public:
    explicit TempFile(const std::string& stem) {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(random()) + ".txt");
    }
    ~TempFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct CommandRun {
    int status = -1;
    double seconds = 0;
    std::uint64_t peakKiB = 0;  // from /usr/bin/time, when it is there; 0 otherwise
    double cpuSeconds = 0;      // user and system time, likewise
};

// Runs a shell command, timed around the whole process; with /usr/bin/time
// present also its peak resident memory.
inline CommandRun runMeasured(const std::string& command) {
    CommandRun run;
    const bool haveTime = std::filesystem::exists("/usr/bin/time");
    TempFile memory("bench-peak");
    const std::string full =
        haveTime ? "/usr/bin/time -f '%M %U %S' -o " + quoted(memory.str()) + " sh -c " + quoted(command) : command;
    const auto start = std::chrono::steady_clock::now();
    run.status = std::system(full.c_str());
    run.seconds = secondsSince(start);
    if (haveTime) {
        const std::string text = readText(memory.path());
        // sh itself is tiny next to the command it runs, so its maximum is the command's.
        // The last line; earlier ones tell of a signal or a failed command.
        const auto lastLine = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
        std::istringstream fields(lastLine == std::string::npos ? text : text.substr(lastLine + 1));
        double user = 0, system = 0;
        if (fields >> run.peakKiB >> user >> system) run.cpuSeconds = user + system;
    }
    return run;
}

// One pair of an alternating run: who goes first alternates with the pair's
// number, so neither command always meets a warm cache.
struct RunPair {
    CommandRun ours, theirs;
};
inline RunPair runAlternating(const std::string& ours, const std::string& theirs, int pair) {
    RunPair run;
    if (pair % 2 == 0) {
        run.ours = runMeasured(ours);
        run.theirs = runMeasured(theirs);
    } else {
        run.theirs = runMeasured(theirs);
        run.ours = runMeasured(ours);
    }
    return run;
}

// Ours against theirs over the pairs: the ratios of wall and processor time,
// and each side's highest peak.
struct PairRatios {
    std::vector<double> wall, cpu;
    std::uint64_t ourPeak = 0, theirPeak = 0;

    void add(const RunPair& run) {
        wall.push_back(run.ours.seconds / run.theirs.seconds);
        if (run.theirs.cpuSeconds > 0) cpu.push_back(run.ours.cpuSeconds / run.theirs.cpuSeconds);
        ourPeak = std::max(ourPeak, run.ours.peakKiB);
        theirPeak = std::max(theirPeak, run.theirs.peakKiB);
    }
    // "min/median/max" of each, or "n/a" without processor times.
    std::string wallText() const { return spreadText(wall); }
    std::string cpuText() const { return cpu.empty() ? std::string("n/a") : spreadText(cpu); }

private:
    static std::string spreadText(const std::vector<double>& values) {
        const Spread s = spreadOf(values);
        char text[64];
        std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", s.min, s.median, s.max);
        return text;
    }
};

// This program's own file, for starting it again as one side of a pair.
inline std::string selfPath(const char* argv0) {
#ifdef __linux__
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return self.string();
#endif
    return argv0;
}

}  // namespace bench
