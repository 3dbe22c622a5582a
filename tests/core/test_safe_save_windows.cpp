// The careful save on Windows: attributes instead of POSIX rights, paths
// past 260 characters, and files other programs hold open.
#ifdef _WIN32

#include "../long_paths_windows.h"
#include "../temp_folder.h"

#include "errors.h"
#include "safe_save.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

// What a save came to: "saved", or the message of the error it threw.
std::string saveOutcome(const fs::path& path, const std::string& bytes) {
    try {
        kl::saveFile(path, bytes);
        return "saved";
    } catch (const kl::FileError& e) {
        return e.what();
    }
}

std::string readThrough(HANDLE h) {
    std::string bytes(64, '\0');
    DWORD got = 0;
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    if (!ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) return "(unreadable)";
    bytes.resize(got);
    return bytes;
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
// folder deletes it, whichever way that save writes its own file, but not
// one a save still holds open, nor a file that is only named like one.
TEST(SafeSaveWindows, LeftoversOfKilledSavesGoButNotOneStillWritten) {
    struct Case {
        const char* name;
        bool hardLinked;  // the target has a second name, and is written in place
    };
    for (const Case& c : {Case{"replaced", false}, Case{"hard-linked, written in place", true}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path target = folder / "selection.txt";
        if (c.hardLinked) {
            { std::ofstream(target, std::ios::binary) << "earlier"; }
            ASSERT_TRUE(CreateHardLinkW((folder / "other.txt").c_str(), target.c_str(), nullptr));
        }
        const fs::path leftover = folder / ".klevora-save-abcd1234.tmp";
        const fs::path stillWritten = folder / ".klevora-save-open0000.tmp";
        const fs::path lookAlike = folder / ".klevora-save-abcd1234.tmp.bak";
        const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
        for (const auto& file : {leftover, stillWritten, lookAlike}) {
            { std::ofstream(file, std::ios::binary) << "part of a text"; }
            fs::last_write_time(file, longAgo);
        }
        // As a save holds its file: no sharing at all.
        HANDLE held = CreateFileW(stillWritten.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);

        kl::saveFile(target, "new");
        CloseHandle(held);

        EXPECT_FALSE(fs::exists(leftover));
        EXPECT_TRUE(fs::exists(stillWritten));
        EXPECT_TRUE(fs::exists(lookAlike));
        EXPECT_EQ(readBytes(target), "new");
        if (c.hardLinked) {
            EXPECT_EQ(readBytes(folder / "other.txt"), "new");
        }
    }
}

TEST(SafeSaveWindows, SavesIntoACyrillicFolderPastTheLengthLimit) {
    const DeepCyrillicFolder deep;
    ASSERT_TRUE(deep.made());
    const fs::path file = utf8Path(deep.path("Рыбак.xls"));
    EXPECT_EQ(saveOutcome(file, "first"), "saved");
    EXPECT_EQ(saveOutcome(file, "second, longer"), "saved");
    EXPECT_EQ(deep.read("Рыбак.xls"), "second, longer");
    EXPECT_EQ(deep.names(), std::vector<std::string>{"Рыбак.xls"});
}

// Another program's handle on the target, by the sharing it allows: one
// that lets others write keeps its file and sees the new text in it; one
// that does not is named as the reason, never a missing right.
TEST(SafeSaveWindows, AFileAnotherProgramHoldsOpenIsWrittenInPlaceOrRefusedAsBusy) {
    struct Case {
        const char* name;
        DWORD access;
        DWORD sharing;
        bool inPlace;
    };
    const Case cases[] = {
        {"read, nothing shared", GENERIC_READ, 0, false},
        {"read, sharing reading", GENERIC_READ, FILE_SHARE_READ, false},
        {"written, sharing reading and deleting", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, false},
        {"read, sharing writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"read, sharing all", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const fs::path file = folder / "Рыбак.xls";
        kl::saveFile(file, "earlier text");
        HANDLE held = CreateFileW(file.c_str(), c.access | GENERIC_READ, c.sharing, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.name;
        const std::string outcome = saveOutcome(file, "new");
        if (c.inPlace) {
            EXPECT_EQ(outcome, "saved") << c.name;
            EXPECT_EQ(readThrough(held), "new") << c.name;
        } else {
            EXPECT_EQ(outcome, "Не удается записать файл " + utf8Text(file) + ": файл занят другой программой")
                << c.name;
            EXPECT_EQ(readThrough(held), "earlier text") << c.name;
        }
        CloseHandle(held);
        EXPECT_EQ(readBytes(file), c.inPlace ? "new" : "earlier text") << c.name;
        EXPECT_EQ(entriesIn(folder.root()), 1u) << c.name;
    }
}

// A program that shares writing but has locked a part of the file: nothing
// is written rather than the file left half new.
TEST(SafeSaveWindows, AFileWithAPartLockedByAnotherProgramIsRefusedWhole) {
    TempFolder folder;
    const fs::path file = folder / "selection.txt";
    const std::string earlier(4096, 'e');
    kl::saveFile(file, earlier);
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    at.Offset = 2048;
    ASSERT_TRUE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 16, 0, &at));
    EXPECT_EQ(saveOutcome(file, std::string(4096, 'n')),
              "Не удается записать файл " + utf8Text(file) + ": файл занят другой программой");
    UnlockFileEx(held, 0, 16, 0, &at);
    CloseHandle(held);
    EXPECT_EQ(readBytes(file), earlier);
}

// A text made as it is written goes to the temporary file while it is made,
// not into memory, and reaches the target only at commit: until then, and
// for ever when the writer is dropped, the earlier file stays whole and
// nothing is left behind, whichever way the target is written.
TEST(SafeSaveWindows, TextMadeAsItIsWrittenGoesToDiskAndIsWholeOrNotAtAll) {
    std::vector<std::string> pieces;
    for (int i = 0; i < 120000; ++i) pieces.push_back("piece " + std::to_string(i) + " of a long text\r\n");
    std::string text;
    for (const auto& piece : pieces) text += piece;
    ASSERT_GT(text.size(), std::size_t{3} << 20);

    enum class Target { Alone, HardLinked, HeldSharingWriting };
    struct Case {
        const char* name;
        Target target;
        bool commit;
    };
    const Case cases[] = {
        {"replaced", Target::Alone, true},
        {"dropped before commit", Target::Alone, false},
        {"hard-linked, written in place", Target::HardLinked, true},
        {"hard-linked, dropped", Target::HardLinked, false},
        {"held open sharing writing, written in place", Target::HeldSharingWriting, true},
        {"held open sharing writing, dropped", Target::HeldSharingWriting, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder / "Улов.txt";
        kl::saveFile(file, "earlier");
        std::size_t names = 1;
        if (c.target == Target::HardLinked) {
            ASSERT_TRUE(CreateHardLinkW((folder / "g.txt").c_str(), file.c_str(), nullptr));
            names = 2;
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.target == Target::HeldSharingWriting) {
            held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        {
            kl::SaveWriter writer(file);
            for (const auto& piece : pieces) writer.write(piece);
            // All but the last piece's worth is on disk beside the target.
            std::uintmax_t onDisk = 0;
            for (const auto& entry : fs::directory_iterator(folder.root())) {
                if (entry.path().filename().string().starts_with(".klevora-save-")) onDisk = entry.file_size();
            }
            EXPECT_GE(onDisk, text.size() - (std::size_t{1} << 20));
            // The save holds the target unshared unless another program
            // had it open; the earlier text is still there meanwhile.
            if (held != INVALID_HANDLE_VALUE) {
                EXPECT_EQ(readThrough(held), "earlier");
            }
            if (c.commit) writer.commit();
        }
        const std::string expected = c.commit ? text : std::string("earlier");
        EXPECT_TRUE(readBytes(file) == expected) << "the file holds " << readBytes(file).size() << " bytes";
        if (c.target == Target::HardLinked) {
            EXPECT_TRUE(readBytes(folder / "g.txt") == expected);
        }
        if (held != INVALID_HANDLE_VALUE) {
            EXPECT_EQ(readThrough(held), expected.substr(0, 64));
            CloseHandle(held);
        }
        EXPECT_EQ(entriesIn(folder.root()), names);
    }
}

#endif  // _WIN32
