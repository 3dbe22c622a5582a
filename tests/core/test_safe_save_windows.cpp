// The careful save on Windows: attributes instead of POSIX rights.
#ifdef _WIN32

#include "../temp_folder.h"

#include "errors.h"
#include "safe_save.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

}  // namespace

TEST(SafeSaveWindows, ReplacesWholeAndLeavesNothingBehind) {
    TempFolder folder;
    const fs::path file = folder / "selection.txt";
    kl::saveFile(file, "first");
    kl::saveFile(file, "second, longer");
    EXPECT_EQ(readBytes(file), "second, longer");
    EXPECT_EQ(entriesIn(folder.root()), 1u);
}

TEST(SafeSaveWindows, ReadOnlyFileIsRefusedNotReplaced) {
    TempFolder folder;
    const fs::path file = folder / "note.txt";
    kl::saveFile(file, "earlier");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(kl::saveFile(file, "new"), kl::FileError);
    EXPECT_EQ(readBytes(file), "earlier");
    EXPECT_EQ(entriesIn(folder.root()), 1u);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SafeSaveWindows, HiddenFileStaysHidden) {
    TempFolder folder;
    const fs::path file = folder / "hidden.txt";
    kl::saveFile(file, "earlier");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    kl::saveFile(file, "new");
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A save killed half-way leaves its temporary file; the next save in the
// folder deletes it, but not one a save still holds open, nor a file that
// is only named like one.
TEST(SafeSaveWindows, LeftoversOfKilledSavesGoButNotOneStillWritten) {
    TempFolder folder;
    const fs::path leftover = folder / ".klevora-save-abcd1234.tmp";
    const fs::path stillWritten = folder / ".klevora-save-open0000.tmp";
    const fs::path lookAlike = folder / ".klevora-save-abcd1234.tmp.bak";
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const auto& file : {leftover, stillWritten, lookAlike}) {
        { std::ofstream(file, std::ios::binary) << "part of a text"; }
        fs::last_write_time(file, longAgo);
    }
    // As a save holds its file: no sharing at all.
    HANDLE held = CreateFileW(stillWritten.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    kl::saveFile(folder / "selection.txt", "new");
    CloseHandle(held);

    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(stillWritten));
    EXPECT_TRUE(fs::exists(lookAlike));
    EXPECT_EQ(readBytes(folder / "selection.txt"), "new");
}

#endif  // _WIN32
