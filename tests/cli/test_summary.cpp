/*
 * Runs fishlog's summary command as a program of its own and checks its exit code, output and
 * messages. Small logs pin the exact lines; a large generated log is then summed by one thread and
 * again by 2, 3 and 8, and the one-thread answer is the measure for the rest. The number of
 * threads reaches the child through this process's environment, so it must be set before the child
 * starts and stay set until it ends.
 */
#include "cli_runner.h"

#include "reference_lists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(FishlogSummary, PrintsTheSummaryLines) {
    TempFolder folder;
    // The last row has no line end and still has to count: 2 Щука and 1 Ёрш make 3 fish.
    const auto log = folder.write("Fishlog.txt", "Щука:700:a:b:c:d:e:f\r\nЩука:900:a:b:c:d:e:f\r\nЁрш:1:a:b:c:d:e:f");
    const auto result = runFishlog({"summary", log});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 251u);
    EXPECT_EQ(lines[0], "Всего выловлено рыбы: 3 штуки");
    EXPECT_EQ(lines[122], "Щука всего поймано: 2 шт");
    // Щука has offset 121 in both blocks: its count is at 1 + 121 = 122, its record at 126 + 121 =
    // 247. The record is the larger of 700 and 900.
    EXPECT_EQ(lines[126 + 121], "Щука - макс. вес = 900 гр");
}

TEST(FishlogSummary, ErrorsGoToStandardError) {
    TempFolder folder;
    const auto bad = folder.write("bad.txt", "Щука:700:a:b:c:d:e:f\nЩука:12 :a\n");
    auto result = runFishlog({"summary", bad});
    EXPECT_EQ(result.exitCode, 1);
    // The good first row must not leave a partial summary behind.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "'12 ' is not a valid integer value.\n");

    result = runFishlog({"summary", folder.path("нет.txt")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Файл не открывается.\n");

    // Wrong usage ends with 2, a log that cannot be opened or parsed with 1. The extra argument
    // gives 2 although the log named before it is a bad one.
    EXPECT_EQ(runFishlog({"summary"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"summary", bad, "extra"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"nonsense"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"--help"}).exitCode, 0);
}

namespace {

// Sets KLEVORA_THREADS for the programs this test starts, while it lives.
class ThreadsForChildren {
public:
    explicit ThreadsForChildren(unsigned threads) { set(std::to_string(threads)); }
    ~ThreadsForChildren() { set(""); }
    // A copy's destructor would clear the variable while the first object still counts on it.
    ThreadsForChildren(const ThreadsForChildren&) = delete;
    ThreadsForChildren& operator=(const ThreadsForChildren&) = delete;

private:
    // An empty value removes the variable, on Windows because _putenv_s does so itself. A value
    // set before the test is not brought back.
    static void set(const std::string& value) {
#ifdef _WIN32
        _putenv_s("KLEVORA_THREADS", value.c_str());
#else
        if (value.empty()) {
            unsetenv("KLEVORA_THREADS");
        } else {
            setenv("KLEVORA_THREADS", value.c_str(), 1);
        }
#endif
    }
};

// A log of about 10 MiB, so that eight threads each get a piece of their
// own: every species, CR LF and LF, weights that tie for the record, a
// byte-order mark; at is where to put a line of its own, 0 to 1 of the way.
std::string largeLog(double at, const std::string& line, const std::string& last) {
    const auto species = kl::speciesList();
    std::string log = "\xEF\xBB\xBF";
    const int lines = 100'000;
    for (int i = 0; i < lines; ++i) {
        // With at = 0.6 the line goes in before row 60000; an empty line adds nothing.
        if (i == static_cast<int>(at * lines)) log += line;
        log += std::string(species[static_cast<std::size_t>(i * 7) % species.size()]) + ":" +
               std::to_string(100 + (i * 37) % 900) + ":Наживка " + std::to_string(i % 11) +
               ":База:Локация:01.02.2020:05-" + std::to_string(i % 60) + ":" + std::to_string(i) +
               (i % 3 == 0 ? "\r\n" : "\n");
    }
    return log + last;
}

}  // namespace

TEST(FishlogSummary, EveryNumberOfThreadsSaysTheSame) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::string log;
        int exitCode;
        std::string err;
    };
    // Of two bad weights the earlier in the log must be reported, '60 ' and not 'x', even if the
    // thread with the later piece meets its own first.
    const Case cases[] = {
        {"a whole log", largeLog(0.5, "", "Щука:1000:последняя"), 0, ""},
        {"two bad weights in later pieces",
         largeLog(0.6, "Щука:60 :a\n", "Щука:x:b\n"), 1, "'60 ' is not a valid integer value.\n"},
        {"a line that is no UTF-8 near the end", largeLog(0.95, "Щ\xFF:5:a\n", ""), 1,
         "'' is not a valid integer value.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = folder.write("Fishlog.txt", c.log);
        CliResult inOrder;
        {
            const ThreadsForChildren one(1);
            inOrder = runFishlog({"summary", log});
        }
        EXPECT_EQ(inOrder.exitCode, c.exitCode);
        EXPECT_EQ(inOrder.err, c.err);
        if (c.exitCode == 0) {
            ASSERT_EQ(splitLines(inOrder.out).size(), 251u);
            // 100,000 generated rows and the last one.
            EXPECT_EQ(splitLines(inOrder.out)[0], "Всего выловлено рыбы: 100001 штука");
        }
        for (const unsigned threads : {2u, 3u, 8u}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            const ThreadsForChildren some(threads);
            const CliResult result = runFishlog({"summary", log});
            EXPECT_EQ(result.exitCode, inOrder.exitCode);
            EXPECT_EQ(result.out, inOrder.out);
            EXPECT_EQ(result.err, inOrder.err);
        }
    }
}
