// The careful save on Windows: attributes instead of POSIX rights.
#ifdef _WIN32

#include "../temp_folder.h"

#include "errors.h"
#include "safe_save.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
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

#endif  // _WIN32
