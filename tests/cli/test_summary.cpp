/*
 * Runs the summary command on small logs written to a temporary folder and checks its text, its
 * error messages and its exit codes.
 */
#include "cli_runner.h"

#include <gtest/gtest.h>

TEST(FishlogSummary, PrintsTheSummaryLines) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", "Щука:700:a:b:c:d:e:f\r\nЩука:900:a:b:c:d:e:f\r\nЁрш:1:a:b:c:d:e:f");
    const auto result = runFishlog({"summary", log});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 251u);
    EXPECT_EQ(lines[0], "Всего выловлено рыбы: 3 штуки");
    EXPECT_EQ(lines[122], "Щука всего поймано: 2 шт");
    // The index 126 + 121 repeats the offset of the count above, at 1 + 121. The value is the
    // larger of the two weights, 700 and 900.
    EXPECT_EQ(lines[126 + 121], "Щука - макс. вес = 900 гр");
}

TEST(FishlogSummary, ErrorsGoToStandardError) {
    TempFolder folder;
    const auto bad = folder.write("bad.txt", "Щука:700:a:b:c:d:e:f\nЩука:12 :a\n");
    auto result = runFishlog({"summary", bad});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "'12 ' is not a valid integer value.\n");

    result = runFishlog({"summary", folder.path("нет.txt")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Файл не открывается.\n");

    // Here `bad` with an extra argument gives 2, while the same log alone gave 1, so the usage
    // error wins over the bad weight.
    EXPECT_EQ(runFishlog({"summary"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"summary", bad, "extra"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"nonsense"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"--help"}).exitCode, 0);
}
