// fishlog where Windows paths differ: player folders deeper than 260
// characters and named in Cyrillic, folder names typed in another letter
// case, and a drive letter alone.
#ifdef _WIN32

#include "cli_runner.h"

#include "../long_paths_windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kLog =
    "Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\n"
    "Щука:900:Мотыль:Волга:Островки:01.05.2024:06-10:40\r\n"
    "Ёрш:15:Мотыль:Волга:Островки:01.05.2024:07-10:50\r\n";

// A name as the workbook stores it among its strings: UTF-16.
std::string utf16(const std::string& text) {
    const std::wstring wide = kl::wideFromUtf8(text);
    std::string bytes;
    for (wchar_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

std::string lastName(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

}  // namespace

TEST(FishlogWindows, ALogInACyrillicFolderPastTheLengthLimitIsRead) {
    const DeepCyrillicFolder deep;
    ASSERT_TRUE(deep.made());
    ASSERT_TRUE(deep.write("Fishlog.txt", kLog));
    TempFolder shallow;
    const CliResult expected = runFishlog({"summary", shallow.write("Fishlog.txt", kLog)});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    const CliResult result = runFishlog({"summary", deep.path("Fishlog.txt")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(result.err, "");
}

TEST(FishlogWindows, WorkbooksAndSelectionsAreSavedIntoACyrillicFolderPastTheLengthLimit) {
    const DeepCyrillicFolder deep;
    ASSERT_TRUE(deep.made());
    ASSERT_TRUE(deep.write("Fishlog.txt", kLog));
    const CliResult records = runFishlog({"records", deep.path("Fishlog.txt"), deep.path("Рекорды.xls")});
    EXPECT_EQ(records.exitCode, 0) << records.err;
    EXPECT_EQ(records.err, "");
    const std::string book = deep.read("Рекорды.xls");
    EXPECT_NE(book.find(utf16(lastName(deep.path()))), std::string::npos) << "the player is the deepest folder";

    const CliResult select =
        runFishlog({"select", deep.path("Fishlog.txt"), "--species", "Щука", "--output", deep.path("Улов.txt")});
    EXPECT_EQ(select.exitCode, 0) << select.err;
    EXPECT_EQ(deep.read("Улов.txt"),
              "Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\n"
              "Щука:900:Мотыль:Волга:Островки:01.05.2024:06-10:40\r\n");
}

// The window's title and the workbook name the player as the folder is
// named on disk, however the path to it was typed.
TEST(FishlogWindows, TheWorkbookNamesThePlayerAsTheFolderIsNamedOnDisk) {
    TempFolder folder;
    folder.write("Игроки/Рыбак Петя/Fishlog.txt", kLog);
    const std::string typed = folder.path("игроки") + "\\рЫБАК пЕТЯ\\Fishlog.txt";
    const std::string book = folder.path("книга.xls");
    const CliResult r = runFishlog({"records", typed, book});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = readBytes(utf8Path(book));
    EXPECT_NE(bytes.find(utf16("Рыбак Петя")), std::string::npos);
    EXPECT_EQ(bytes.find(utf16("рЫБАК пЕТЯ")), std::string::npos);
}

// "C:" alone is drive C's current folder, as "C:Fishlog.txt" is a file in
// it: find searches there, its paths read in full, and they read back.
TEST(FishlogWindows, FindOnADriveAloneSearchesThatDrivesCurrentFolder) {
    TempFolder folder;
    folder.write("Рыбак/Fishlog.txt", kLog);
    const std::string drive = folder.path().substr(0, 2);
    ASSERT_EQ(drive[1], ':');
    const CliResult found = runFishlog({"find", drive}, folder.path());
    EXPECT_EQ(found.exitCode, 0) << found.err;
    // folder.path() ends in its separator.
    EXPECT_EQ(found.out, folder.path() + "Рыбак\\Fishlog.txt\n");
    EXPECT_EQ(found.err, "");
    const CliResult read = runFishlog({"summary", drive + "Рыбак\\Fishlog.txt"}, folder.path());
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(splitLines(read.out).at(0), "Всего выловлено рыбы: 3 штуки");
}

#endif  // _WIN32
