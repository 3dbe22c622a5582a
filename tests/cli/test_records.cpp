/*
 * Runs fishlog's records command on small logs in temporary folders and checks the exit code, the
 * text on both streams and the workbook left on disk. A good run exits with 0, and its workbook is
 * read back as text lines such as "cell 2 1 number 42". A refused log or target exits with 1, a
 * wrong command line with 2. Cases about targets that may not be replaced compare the earlier
 * workbook's bytes and count folder entries, so that a leftover file shows up too.
 */
#include "cli_runner.h"

#include "../as_nobody.h"
#include "../xls_read_back.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// The pike comes twice, so its cell shows whether the heaviest catch, 1500, wins over the first,
// 700. The fields after the weight are mere letters: unlike select, records has to accept a time
// and a depth that are no numbers.
const char* const kLog =
    "Щука:700:a:b:c:d:e:f\n"
    "Щука:1500:a:b:c:d:e:f\n"
    "Атлантический Осетр :42:a:b:c:d:e:f\n"
    "Неведомая рыба:99999:a:b:c:d:e:f\n";

// Row 2 (from 0) is "Атлантический Осетр ", the pike's row comes from the reader.
std::vector<std::string> headerAndKnownRows(const XlsReadBack& back) {
    std::vector<std::string> picked;
    // The blank that ends the prefix matters: "cell 2" without it would also pick rows 20 to 29.
    for (const auto& line : back.starting("cell 0 ")) picked.push_back(line);
    for (const auto& line : back.starting("cell 2 ")) picked.push_back(line);
    return picked;
}

}  // namespace

TEST(FishlogRecords, PlayerIsTheFolderHoldingTheLog) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    const auto log = folder.write("Игрок Вася/Fishlog.txt", kLog);
    const auto book = folder.path("книга.xls");
    const auto result = runFishlog({"records", log, book});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const XlsReadBack back = readXlsBack(book);
    EXPECT_EQ(back.problems, std::vector<std::string>{});
    EXPECT_EQ(back.starting("sheet "), std::vector<std::string>{"sheet Лист1 126 2"});
    EXPECT_EQ(headerAndKnownRows(back),
              (std::vector<std::string>{"cell 0 0 text \"Название рыбы\"", "cell 0 1 text \"Игрок Вася\"",
                                        "cell 2 0 text \"Атлантический Осетр \"", "cell 2 1 number 42"}));
    const auto numbers = back.starting("cell ");
    // Two header cells and two in each of 125 species rows make 252, in step with the sheet's 126
    // rows by 2 columns. An extra row for the log's last, unlisted species would break both
    // counts.
    EXPECT_EQ(numbers.size(), 2u + 2 * 125);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "cell 122 1 number 1500"), numbers.end());
}

TEST(FishlogRecords, RelativeLogIsTakenFromTheWorkingFolder) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    folder.write("Петя/Fishlog.txt", kLog);
    // The log's path holds no folder here, so the player's name can come only from the working
    // folder, the second argument. The workbook's relative path is resolved there too.
    const auto result = runFishlog({"records", "Fishlog.txt", "out.xls"}, folder.path("Петя"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readXlsBack(folder.path("Петя/out.xls")).starting("cell 0 1 "),
              std::vector<std::string>{"cell 0 1 text \"Петя\""});
}

TEST(FishlogRecords, PlayerOptionOverridesTheFolderName) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    const auto log = folder.write("Игрок/Fishlog.txt", kLog);
    const auto book = folder.path("out.xls");
    struct Case {
        std::array<std::string, 4> args;  // after "records"
        std::vector<std::string> header;
    };
    const Case cases[] = {
        {{log, book, "--player", "Рыбак"}, {"cell 0 1 text \"Рыбак\""}},
        {{"--player", "Старый рыбак-1", log, book}, {"cell 0 1 text \"Старый рыбак-1\""}},
        // A name that begins with "-" or is empty is a wrong command line
        // (FishlogCommandLine.AnOptionsValueIsNeverEmptyNorLikeAnOption).
    };
    // Both cases save to the same path, so the second run also has to replace the first one's
    // workbook. Its different name shows that the file read back is the new one.
    for (const auto& [args, header] : cases) {
        const auto result = runFishlog({"records", args[0], args[1], args[2], args[3]});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const XlsReadBack back = readXlsBack(book);
        EXPECT_EQ(back.problems, std::vector<std::string>{});
        EXPECT_EQ(back.starting("cell 0 1 "), header) << args[0];
        EXPECT_EQ(back.starting("cell 0 0 "), std::vector<std::string>{"cell 0 0 text \"Название рыбы\""});
    }
}

TEST(FishlogRecords, DataErrorsWriteNoWorkbook) {
    TempFolder folder;
    const auto good = folder.write("Fishlog.txt", kLog);
    // The second line's weight is "12 " with a blank, which is no integer; the good line before it
    // must not lead to a partial workbook.
    const auto bad = folder.write("bad/Fishlog.txt", "Щука:700:a:b:c:d:e:f\nЩука:12 :a\n");
    const auto book = folder.path("out.xls");

    auto result = runFishlog({"records", folder.path("нет.txt"), book});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Файл не открывается.\n");
    EXPECT_FALSE(std::filesystem::exists(book));

    result = runFishlog({"records", bad, book});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "'12 ' is not a valid integer value.\n");
    EXPECT_FALSE(std::filesystem::exists(book));

    // The folder "нет" does not exist and is not created for the save, so a good log still ends
    // with exit code 1.
    result = runFishlog({"records", good, folder.path("нет/out.xls")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Не забудьте сохранить сделанные изменения !\n");
}

#ifndef _WIN32
// Refusal by POSIX permissions, met as the user "nobody".
TEST(FishlogRecords, RefusedWriteKeepsTheEarlierWorkbook) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // A workbook made read-only, in a folder the user may write.
    const auto book = folder.write("book.xls", "earlier workbook");
    // Even the owner loses the write bit, as "nobody" is about to become the owner.
    std::filesystem::permissions(book, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    giveToNobody(folder.root());
    giveToNobody(book);
    const auto result = runFishlog({"records", log, book}, "", true);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Не забудьте сохранить сделанные изменения !\n");
    EXPECT_EQ(readBytes(book), "earlier workbook");
    // The log and the old workbook: a third entry would be a temporary file left by the refused
    // save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), {}), 2);

    // A name of 250 bytes saves.
    const auto longBook = folder.path(std::string(250, 'x'));
    // Where names are limited to 255 bytes, 250 leave room for just 5 more, so a temporary name
    // made by lengthening this one could not be created.
    EXPECT_EQ(runFishlog({"records", log, longBook}).exitCode, 0);
    EXPECT_EQ(readBytes(longBook).substr(0, 4), "\xD0\xCF\x11\xE0");
}
#endif

#ifndef _WIN32
// Root writing a workbook into a shared folder like /tmp, where another user
// made a folder on the way a link to root's private folder: neither an
// existing workbook there is replaced nor a new one made in it.
TEST(FishlogRecords, WorkbookThroughAnotherUsersFolderLinkIsRefused) {
    if (!runningAsRoot()) GTEST_SKIP() << "a link owned by another user can only be made by root";
    namespace fs = std::filesystem;
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const auto book = folder.write("private/book.xls", "earlier workbook");
    fs::permissions(folder / "private", fs::perms::owner_all);
    fs::permissions(book, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(folder / "st");
    // 01777 is write access for all plus the sticky bit, the mode /tmp usually has.
    fs::permissions(folder / "st", static_cast<fs::perms>(01777));
    // The target is resolved from the link's own folder, st, so "../private" means private beside
    // it.
    fs::create_directory_symlink("../private", folder / "st/dirlink");
    giveToNobody(folder / "st/dirlink");

    for (const char* name : {"st/dirlink/book.xls", "st/dirlink/new.xls"}) {
        SCOPED_TRACE(name);
        const auto result = runFishlog({"records", log, folder.path(name)});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "Не забудьте сохранить сделанные изменения !\n");
    }
    EXPECT_EQ(readBytes(book), "earlier workbook");
    // Still just book.xls, so the refused new.xls was not created behind the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "private"), {}), 1);

    // Once the link is root's own, the same path leads to the workbook.
    fs::remove(folder / "st/dirlink");
    fs::create_directory_symlink("../private", folder / "st/dirlink");
    EXPECT_EQ(runFishlog({"records", log, folder.path("st/dirlink/book.xls")}).exitCode, 0);
    EXPECT_EQ(readBytes(book).substr(0, 4), "\xD0\xCF\x11\xE0");
}
#endif

#ifndef _WIN32
// A build folder closed to nobody (as one under /root is) must not turn every
// refusal case into a failure to start the program.
TEST(FishlogRecords, RefusalRunsNeedNoBuildFolderOpenToNobody) {
    TempFolder closed("fishlog-closed");
    const auto program = closed / "fishlog";
    std::filesystem::copy_file(FISHLOG_EXE, program);
    // The copy's folder is now open to its owner alone, yet the run as "nobody" below must still
    // start the program.
    std::filesystem::permissions(closed.root(), std::filesystem::perms::owner_all);
    const CliResult help = runProgram(program.string(), {"--help"}, "", true);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("Использование: fishlog", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
}
#endif

TEST(FishlogRecords, WrongCommandLinesAreUsageErrors) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const auto book = folder.path("out.xls");
    EXPECT_EQ(runFishlog({"records"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"records", log}).exitCode, 2);
    EXPECT_EQ(runFishlog({"records", log, book, "extra"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"records", log, book, "--player"}).exitCode, 2);
    EXPECT_EQ(runFishlog({"records", log, book, "--player", "a", "--player", "b"}).exitCode, 2);
    // select knows --species but records does not, and the one-line error has to name the option.
    const auto unknown = runFishlog({"records", log, book, "--species", "Щука"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("--species"), std::string::npos) << unknown.err;
    EXPECT_EQ(splitLines(unknown.err).size(), 1u);
    // Checked once at the end, as the runs that name a workbook share this path.
    EXPECT_FALSE(std::filesystem::exists(book));
}
