// Pipes, FIFOs, devices and the shell that makes them are POSIX.
#ifndef _WIN32

// Logs that are not regular files: standard input, pipes, process
// substitutions and FIFOs are read to their end; devices are refused.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a bash command line in which FISHLOG stands for the built tool.
CliResult runShell(const std::string& line) {
    const TempFolder capture("fishlog-shell");
    std::string command = line;
    for (std::size_t at; (at = command.find("FISHLOG")) != std::string::npos;) {
        command.replace(at, 7, shellQuote(FISHLOG_EXE));
    }
    const std::string full = "bash -c " + shellQuote(command) + " >" + shellQuote(capture.path("out")) + " 2>" +
                             shellQuote(capture.path("err"));
    const int status = std::system(full.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(capture.path("out"));
    result.err = readBytes(capture.path("err"));
    return result;
}

const std::string kLog =
    "Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\n"
    "Щука:900:Мотыль:Волга:Островки:01.05.2024:06-10:40\r\n"
    "Ёрш:15:Мотыль:Волга:Островки:01.05.2024:07-10:50\r\n";

}  // namespace

TEST(FishlogStreams, StandardInputPipesAndFifosGiveWhatTheFileGives) {
    TempFolder folder;
    const std::string log = folder.write("Fishlog.txt", kLog);
    const std::string quoted = shellQuote(log);
    const std::string fifo = shellQuote(folder.path("fifo"));
    const std::vector<std::vector<std::string>> commands = {
        {"summary"},
        {"select", "--species", "Щука"},
        {"bait", "--species", "Щука"},
        {"bait", "--bait", "Мотыль"},
        {"chart", "--by", "hour"},
        {"chart", "--by", "bait", "--species", "Щука"},
    };
    for (const auto& words : commands) {
        std::string rest;
        for (std::size_t i = 1; i < words.size(); ++i) rest += " " + shellQuote(words[i]);
        const CliResult fromFile = runShell("FISHLOG " + words[0] + " " + quoted + rest);
        ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
        ASSERT_FALSE(fromFile.out.empty());
        const std::vector<std::string> ways = {
            "FISHLOG " + words[0] + " -" + rest + " < " + quoted,
            "cat " + quoted + " | FISHLOG " + words[0] + " -" + rest,
            "FISHLOG " + words[0] + " <(cat " + quoted + ")" + rest,
            "rm -f " + fifo + "; mkfifo " + fifo + " && { cat " + quoted + " > " + fifo + " & } && FISHLOG " +
                words[0] + " " + fifo + rest + "; wait",
        };
        for (const auto& way : ways) {
            const CliResult result = runShell(way);
            EXPECT_EQ(result.exitCode, 0) << way << "\n" << result.err;
            EXPECT_EQ(result.out, fromFile.out) << way;
            EXPECT_EQ(result.err, fromFile.err) << way;
        }
    }
}

TEST(FishlogStreams, DevicesAreRefused) {
    for (const std::string device : {"/dev/null", "/dev/zero"}) {
        const CliResult result = runFishlog({"summary", device});
        EXPECT_EQ(result.exitCode, 1) << device;
        EXPECT_EQ(result.out, "") << device;
        EXPECT_EQ(result.err, "Файл не открывается.\n") << device;
    }
}

TEST(FishlogStreams, AByteOrderMarkAtTheStartIsSkipped) {
    TempFolder folder;
    const std::string log = folder.write("Fishlog.txt", "\xEF\xBB\xBF" + kLog);
    const CliResult result = runFishlog({"summary", log});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 251u);
    EXPECT_EQ(lines[0], "Всего выловлено рыбы: 3 штуки");
    EXPECT_EQ(lines[122], "Щука всего поймано: 2 шт");
}

// select and chart run their query as the log is read; a log of several read
// pieces (and several buffers' worth on a stream) must still end as a loaded
// one does: the rows of late pieces printed, a stopping row found wherever it
// is, and a bad weight anywhere winning over the query's error before it.
TEST(FishlogStreams, QueriesOverLongLogsEndAsOverAShortOne) {
    TempFolder folder;
    std::string filler;
    for (int i = 0; i < 120000; ++i) filler += "Окунь:300:Опарыш:Вуокса:Островки:01.05.2024:22-10:40\n";
    const std::string late = "Щука:0042:Мотыль:Волга:Островки:01.05.2024:05-10:30\r\n";
    const std::string badDepth = "Щука:100:Живец:Волга:Островки:01.05.2024:05-10:1,5\n";
    const std::string badWeight = "Окунь:12 :Живец\n";
    struct Case {
        const char* name;
        std::string log;
        std::string selectOut, chartOut, err;
        int exitCode;
    };
    const std::string depthError = "'1,5' is not a valid integer value.\n";
    const std::string weightError = "'12 ' is not a valid integer value.\n";
    const std::vector<Case> cases = {
        {"a selected row late", filler + late + filler, "Щука:42:Мотыль:Волга:Островки:01.05.2024:05-10:30\n",
         "Мотыль\t1\n",
         "Кол-во выловленной рыбы с заданными параметрами:  1 штук\nМакс. вес рыбы по заданным параметрам:  42 гр\n", 0},
        {"a bad depth late", filler + late + filler + badDepth + filler, "", "", depthError, 1},
        {"a bad depth, then a bad weight", badDepth + filler + filler + badWeight + filler, "", "", weightError, 1},
    };
    for (const Case& c : cases) {
        const std::string log = shellQuote(folder.write("Fishlog.txt", c.log));
        for (const std::string& input : {log, "- < " + log, "<(cat " + log + ")"}) {
            const CliResult selected = runShell("FISHLOG select " + input + " --species Щука");
            EXPECT_EQ(selected.exitCode, c.exitCode) << c.name << ": " << input;
            EXPECT_EQ(selected.out, c.selectOut) << c.name << ": " << input;
            EXPECT_EQ(selected.err, c.err) << c.name << ": " << input;
            const CliResult chart = runShell("FISHLOG chart " + input + " --by bait --species Щука");
            EXPECT_EQ(chart.exitCode, c.exitCode) << c.name << ": " << input;
            EXPECT_EQ(chart.out, c.chartOut) << c.name << ": " << input;
            EXPECT_EQ(chart.err, c.exitCode == 0 ? "" : c.err) << c.name << ": " << input;
        }
    }
}
// Standard input redirected from a file that something has read from
// already: fishlog reads on from where it stands, as cat would, whether that
// is a line's start, inside a line or inside a letter.
TEST(FishlogStreams, StandardInputIsReadFromWhereItStands) {
    TempFolder folder;
    const std::string log = shellQuote(folder.write("Fishlog.txt", kLog));
    const std::size_t firstLine = kLog.find('\n') + 1;
    const std::size_t insideLine = kLog.find("Мотыль");
    for (const std::size_t offset : {firstLine, insideLine, std::size_t{1}, kLog.size()}) {
        const std::string rest = shellQuote(folder.write("rest.txt", kLog.substr(offset)));
        for (const std::string command : {"summary", "select --species Щука"}) {
            const std::string words = command.substr(0, command.find(' '));
            const std::string options = command.size() > words.size() ? command.substr(words.size()) : "";
            const CliResult expected = runShell("FISHLOG " + words + " " + rest + options);
            // dd reads exactly its one block, so the offset is known.
            const CliResult result = runShell("( dd of=/dev/null bs=" + std::to_string(offset) +
                                              " count=1 status=none; FISHLOG " + words + " -" + options + " ) < " +
                                              log);
            EXPECT_EQ(result.exitCode, expected.exitCode) << offset << " " << command;
            EXPECT_EQ(result.out, expected.out) << offset << " " << command;
            EXPECT_EQ(result.err, expected.err) << offset << " " << command;
        }
    }
}

// The writer opens the FIFO only after fishlog has it open and waits: fishlog
// reads everything it sends, and the writer is never left blocked.
TEST(FishlogStreams, AFifoWhoseWriterComesLateIsWaitedFor) {
    TempFolder folder;
    const std::string log = folder.write("Fishlog.txt", kLog);
    const CliResult fromFile = runShell("FISHLOG summary " + shellQuote(log));
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
    const auto fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // A reader that never waited has closed the FIFO by the time this writes.
    struct IgnorePipeSignal {
        void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
        ~IgnorePipeSignal() { std::signal(SIGPIPE, previous); }
    } ignorePipe;
    std::atomic<bool> done = false;
    CliResult result;
    std::thread reader([&] {
        result = runShell("FISHLOG summary " + shellQuote(fifo.string()));
        done = true;
    });
    // A reader waiting in open counts as one, so this open succeeds only then.
    int fd = -1;
    while (fd < 0 && !done) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) std::this_thread::yield();
    }
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        EXPECT_EQ(::write(fd, kLog.data(), kLog.size()), static_cast<ssize_t>(kLog.size()));
        ::close(fd);
    }
    reader.join();
    EXPECT_GE(fd, 0) << "fishlog ended before any writer came";
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, fromFile.out);
    EXPECT_EQ(result.err, "");
}

// A file that says it is empty is read for what it holds: a status file
// under /proc is no catch log, and says so as its text would.
TEST(FishlogStreams, AFileWhoseSizeSaysNothingIsReadForItsContent) {
    TempFolder folder;
    // fishlog's own status begins with its name.
    const std::string same = folder.write("status.txt", "Name:\tfishlog\n");
    const CliResult expected = runFishlog({"summary", same});
    ASSERT_EQ(expected.exitCode, 1);
    const CliResult result = runFishlog({"summary", "/proc/self/status"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, expected.err);
}
// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose
// shadow memory no cap on address space leaves room for.
constexpr bool kShadowMemory =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// A file that never ends a line, however it comes, is read only as far as
// the longest line a log may hold, within a cap on memory well above what
// that line takes.
TEST(FishlogStreams, ALineThatNeverEndsStopsAtTheBound) {
    TempFolder folder;
    const std::string sparse = shellQuote(folder.path("sparse.txt"));
    const std::string cap = kShadowMemory ? "" : "ulimit -v 1258291 && ";
    const std::string expected = "Строка журнала длиннее 256 МиБ: такой файл не читается как журнал.\n";
    const std::vector<std::string> ways = {
        "FISHLOG summary - </dev/zero",
        "cat /dev/zero | FISHLOG summary -",
        "truncate -s 100G " + sparse + " && FISHLOG summary " + sparse,
        "FISHLOG select " + sparse + " --species Щука",
        "FISHLOG totals - --by day </dev/zero",
    };
    for (const std::string& way : ways) {
        const CliResult result = runShell(cap + way);
        EXPECT_EQ(result.exitCode, 1) << way;
        EXPECT_EQ(result.out, "") << way;
        EXPECT_EQ(result.err, expected) << way;
    }
}

// Memory that runs out is told in the window's words.
TEST(FishlogStreams, MemoryThatRunsOutIsToldInRussian) {
    if (kShadowMemory) GTEST_SKIP() << "no cap on address space leaves room for the sanitizer";
    const CliResult result = runShell("ulimit -v 204800 && FISHLOG summary - </dev/zero");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Недостаточно памяти.\n");
}
#endif  // _WIN32
