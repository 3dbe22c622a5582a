// The finder where Windows' rules differ: drive letters and backslashes,
// hidden and system attributes, paths past 260 characters, junctions.

#ifdef _WIN32

#include "../folder_links.h"
#include "../temp_folder.h"

#include "file_search.h"
#include "records_sheet.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Hits come through a callback in whatever order the file system lists them; sorting lets the
// tests compare against a fixed list.
std::vector<std::string> searchAll(const std::string& folderText, const std::string& name) {
    std::vector<std::string> found;
    kl::SearchFolder(folderText, name, [&](const std::string& p) { found.push_back(p); });
    std::sort(found.begin(), found.end());
    return found;
}

std::wstring longForm(const std::filesystem::path& path) { return L"\\\\?\\" + std::filesystem::absolute(path).wstring(); }

// A failed ASSERT_NE leaves this helper alone; the test is marked failed but the caller goes on.
// The file is opened unshared, so the handle must be closed before anything else can open or
// delete it.
void makeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

}  // namespace

// GamesOld begins with the same letters as Games, so a search that used the folder's text as a
// bare prefix would find a second file and fail.
TEST(SearchWindows, DriveLetterPathWithOrWithoutItsBackslashOrWithSlashes) {
    TempFolder dir("klevora-search");
    dir.write("Games/Klevora/Fishlog.txt", "x");
    dir.write("GamesOld/Fishlog.txt", "x");
    const std::string games = dir.path("Games");  // C:\...\Games
    // Makes sure that the temp folder really sits on a drive letter; on a network path the test
    // would not cover what it is for.
    ASSERT_EQ(games[1], ':');
    const std::vector<std::string> expected{games + "\\Klevora\\Fishlog.txt"};
    EXPECT_EQ(searchAll(games, "Fishlog.txt"), expected);
    EXPECT_EQ(searchAll(games + "\\", "Fishlog.txt"), expected);
    // Forward slashes are separators too; the text is kept as typed.
    std::string slashed = games;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // The given text stays in front unchanged and only the separators added below it are
    // backslashes, hence the mix "/Klevora\Fishlog.txt".
    EXPECT_EQ(searchAll(slashed + "/", "Fishlog.txt"), std::vector<std::string>{slashed + "/Klevora\\Fishlog.txt"});
}

TEST(SearchWindows, HiddenSystemAndReadOnlyEntriesAreSearched) {
    TempFolder dir("klevora-search");
    dir.write("Hidden/Fishlog.txt", "x");
    dir.write("Open/Fishlog.txt", "x");
    const DWORD marks[] = {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_READONLY,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE};
    for (DWORD mark : marks) {
        // The call replaces the whole attribute set, so each round carries its own mark and
        // nothing from the round before.
        ASSERT_TRUE(SetFileAttributesW((dir / "Hidden").c_str(), mark | FILE_ATTRIBUTE_DIRECTORY));
        ASSERT_TRUE(SetFileAttributesW((dir / "Hidden/Fishlog.txt").c_str(), mark));
        // Reads the marks back, since a file system that dropped them all would let the search
        // pass without testing anything.
        ASSERT_TRUE(GetFileAttributesW((dir / "Hidden/Fishlog.txt").c_str()) & mark);
        EXPECT_EQ(searchAll(utf8Text(dir.root()) + "\\", "Fishlog.txt"),
                  (std::vector<std::string>{dir.path("Hidden") + "\\Fishlog.txt", dir.path("Open") + "\\Fishlog.txt"}))
            << mark;
    }
    // DeleteFile refuses a read-only file, and the last round leaves that mark on, so it is
    // cleared before the folder is cleaned up.
    SetFileAttributesW((dir / "Hidden/Fishlog.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SearchWindows, PathsLongerThan260CharactersAreReached) {
    TempFolder dir("klevora-search");
    std::wstring folder = longForm(dir.root());
    std::string text = utf8Text(dir.root());
    std::vector<std::string> expected;
    std::vector<std::wstring> made;
    for (int depth = 0; depth < 6; ++depth) {
        // One name may have up to 255 characters, so the length has to come from nesting: each
        // level adds 201 with its backslash.
        const std::string name(200, static_cast<char>('a' + depth));
        folder += L"\\" + std::wstring(name.begin(), name.end());
        text += "\\" + name;
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << depth << " " << GetLastError();
        made.push_back(folder);
        if (depth % 2 == 1) {
            makeFile(folder + L"\\Fishlog.txt");
            made.push_back(folder + L"\\Fishlog.txt");
            // Files stand at depths 1, 3 and 5, that is 414, 816 and 1218 characters past the
            // root. This is already sorted order, as "F" comes before the small letters of the
            // deeper folders.
            expected.push_back(text + "\\Fishlog.txt");
        }
    }
    ASSERT_GT(expected.back().size(), 1000u);
    EXPECT_EQ(searchAll(utf8Text(dir.root()), "Fishlog.txt"), expected);
    // std::filesystem may not reach these paths to remove them.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        // Going backwards empties each folder before its turn, as RemoveDirectoryW takes only
        // empty ones. DeleteFileW fails on a folder, which leads to the second call.
        if (!DeleteFileW(it->c_str())) RemoveDirectoryW(it->c_str());
    }
}

TEST(SearchWindows, JunctionsAndOtherLinksToFoldersAreNeverEntered) {
    TempFolder dir("klevora-search");
    // Declared after dir and so destroyed before it, while the temp folder is still there.
    const RemoveLinksAtEnd links;
    dir.write("Top/Fishlog.txt", "x");
    dir.write("Top/A/B/Fishlog.txt", "x");
    dir.write("Outside/Fishlog.txt", "x");
    // Seen from Top/A/B this is Top itself, so a search that entered it would go round and round.
    makeFolderLink("..\\..", dir / "Top/A/B/up");               // back up the tree
    makeFolderLink(dir.path("Outside"), dir / "Top/A/out");       // out of it
    makeFolderLink("..\\Outside", dir / "Top/Fishlog.txt.d");     // a folder named much like the file
    // The link bears the very name sought, yet it leads to a folder and must not be reported as a
    // file.
    makeFolderLink(dir.path("Outside"), dir / "Top/A/Fishlog.txt");  // a folder to the user
    const std::string top = dir.path("Top");
    std::vector<std::string> folders;
    std::vector<std::string> found;
    kl::SearchFolder(
        top, "Fishlog.txt", [&](const std::string& p) { found.push_back(p); },
        [&](const std::string& f) { folders.push_back(f); });
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{top + "\\A\\B\\Fishlog.txt", top + "\\Fishlog.txt"}));
    std::sort(folders.begin(), folders.end());
    // The second callback hears of the starting folder and each real folder below it once, with a
    // trailing backslash; none of the four links may show up here.
    EXPECT_EQ(folders, (std::vector<std::string>{top + "\\", top + "\\A\\", top + "\\A\\B\\"}));
}

TEST(SearchWindows, CyrillicFoldersAndThePlayerNameOfAWindowsPath) {
    TempFolder dir("klevora-search");
    dir.write("Игры/Рыбак/Fishlog.txt", "x");
    EXPECT_EQ(searchAll(dir.path("Игры"), "Fishlog.txt"),
              std::vector<std::string>{dir.path("Игры") + "\\Рыбак\\Fishlog.txt"});
    // The name is the last part of the path, with either separator and on a network share as well.
    EXPECT_EQ(kl::playerNameFromFolder(utf8Path("C:\\Игры\\Рыбак")), "Рыбак");
    EXPECT_EQ(kl::playerNameFromFolder(utf8Path("C:/Игры/Рыбак")), "Рыбак");
    EXPECT_EQ(kl::playerNameFromFolder(utf8Path("\\\\server\\share\\Рыбак")), "Рыбак");
}

// The name the player's folder has on disk, whatever case or short form
// the path was typed in; a folder that is not there keeps the typed name.
TEST(SearchWindows, ThePlayerNameIsTheFolderNameOnDisk) {
    TempFolder dir("klevora-search");
    dir.write("Игры/Рыбак Петя/Fishlog.txt", "x");
    dir.write("Games/Player1/Fishlog.txt", "x");
    struct Case {
        std::string typed;
        std::string name;
    };
    // Case is ignored in finding the folder, and ".." is resolved on the way. "Player*" must stay
    // as typed: taken as a search pattern it would match Player1.
    const Case cases[] = {
        {dir.path("игры") + "\\рЫБАК пЕТЯ", "Рыбак Петя"},
        {dir.path("Игры") + "/РЫБАК ПЕТЯ", "Рыбак Петя"},
        {dir.path("GAMES") + "\\player1", "Player1"},
        {dir.path("Games") + "\\Player1", "Player1"},
        {dir.path("games") + "\\player1\\..\\PLAYER1", "Player1"},
        {dir.path("Games") + "\\Нет Такого", "Нет Такого"},
        {dir.path("Games") + "\\Player*", "Player*"},
    };
    for (const Case& c : cases) EXPECT_EQ(kl::playerNameFromFolder(utf8Path(c.typed)), c.name) << c.typed;
}

// "Z:" alone is drive Z's current folder, as "Z:Fishlog.txt" is a file in
// it; a separator after it would make it the drive's root.
TEST(SearchWindows, ADriveAloneIsItsCurrentFolder) {
    EXPECT_EQ(kl::folderPrefix("Z:"), "Z:");
    EXPECT_EQ(kl::folderPrefix("c:"), "c:");
    EXPECT_EQ(kl::folderPrefix("Z:\\"), "Z:\\");
    EXPECT_EQ(kl::folderPrefix("Z:Games"), "Z:Games\\");

    TempFolder dir("klevora-search");
    dir.write("Klevora/Fishlog.txt", "x");
    const std::wstring before = std::filesystem::current_path().native();
    // The current folder belongs to the whole process, so the search has to run between this call
    // and the one that restores it. Windows also refuses to remove a folder that is somebody's
    // current one.
    ASSERT_TRUE(SetCurrentDirectoryW(dir.root().c_str()));
    const std::string drive = dir.path().substr(0, 2);
    const std::vector<std::string> found = searchAll(drive, "Fishlog.txt");
    SetCurrentDirectoryW(before.c_str());
    // Nothing stands between the colon and the first name: a backslash there would point to the
    // root of the drive.
    EXPECT_EQ(found, std::vector<std::string>{drive + "Klevora\\Fishlog.txt"});
}

#endif
