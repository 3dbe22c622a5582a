// The cases below are POSIX rights, owners and links; the Windows side has its own.
#ifndef _WIN32

#include "../as_nobody.h"
#include "../file_size_limit.h"
#include "../temp_folder.h"

#include "errors.h"
#include "safe_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using kl::FileError;
using kl::saveFile;

namespace {

constexpr const char* kRefused = "Не удается записать файл ";

// What a save came to: "saved", or the message of the error it threw.
std::string saveOutcome(const fs::path& path, const std::string& bytes) {
    try {
        saveFile(path, bytes);
        return "saved";
    } catch (const FileError& e) {
        return e.what();
    }
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

void makeFile(const fs::path& path, const std::string& bytes, unsigned mode) {
    { std::ofstream(path, std::ios::binary) << bytes; }
    fs::permissions(path, static_cast<fs::perms>(mode));
    giveToNobody(path);
}

// One save case: a folder of its own (owned by the user who saves), what it
// holds before, the file saved, and what must hold afterwards.
struct SaveCase {
    const char* name;
    std::function<void(const fs::path& dir)> setUp;
    std::string target;   // relative to the case's folder
    bool saved;           // saved, or refused with the usual file error report
    std::function<void(const fs::path& dir)> check;
    std::set<std::string> namesAfter;  // the folder's entries afterwards: nothing left behind
    unsigned folderMode = 0755;
};

}  // namespace

TEST(SafeSave, CasesOfACarefulEditor) {
    const std::string longName(255, 'n');  // the longest name the file system takes
    const SaveCase cases[] = {
        {"read-only file is refused, never replaced",
         [](const fs::path& d) { makeFile(d / "f.txt", "old", 0444); }, "f.txt", false,
         [](const fs::path& d) {
             EXPECT_EQ(readBytes(d / "f.txt"), "old");
             EXPECT_EQ(modeOf(d / "f.txt"), 0444u);
         },
         {"f.txt"}},
        {"private file stays private",
         [](const fs::path& d) { makeFile(d / "f.txt", "old", 0600); }, "f.txt", true,
         [](const fs::path& d) { EXPECT_EQ(modeOf(d / "f.txt"), 0600u); }, {"f.txt"}},
        {"program keeps its execute bits",
         [](const fs::path& d) { makeFile(d / "f.sh", "old", 0751); }, "f.sh", true,
         [](const fs::path& d) { EXPECT_EQ(modeOf(d / "f.sh"), 0751u); }, {"f.sh"}},
        {"relative link stays a link, its target is replaced",
         [](const fs::path& d) {
             makeFile(d / "real.txt", "old", 0640);
             fs::create_symlink("real.txt", d / "link.txt");
             giveToNobody(d / "link.txt");
         },
         "link.txt", true,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.txt"));
             EXPECT_EQ(fs::read_symlink(d / "link.txt"), "real.txt");
             EXPECT_EQ(readBytes(d / "real.txt"), "new");
             EXPECT_EQ(modeOf(d / "real.txt"), 0640u);
         },
         {"link.txt", "real.txt"}},
        {"chain of links through another folder",
         [](const fs::path& d) {
             fs::create_directory(d / "sub");
             giveToNobody(d / "sub");
             makeFile(d / "real.txt", "old", 0644);
             fs::create_symlink("../real.txt", d / "sub" / "second");
             fs::create_symlink("sub/second", d / "first");
             giveToNobody(d / "sub" / "second");
             giveToNobody(d / "first");
         },
         "first", true,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "first"));
             EXPECT_TRUE(fs::is_symlink(d / "sub" / "second"));
             EXPECT_EQ(readBytes(d / "real.txt"), "new");
             EXPECT_EQ(namesIn(d / "sub"), std::set<std::string>{"second"});
         },
         {"first", "real.txt", "sub"}},
        {"link to a file not yet there creates it",
         [](const fs::path& d) {
             fs::create_symlink("later.txt", d / "link.txt");
             giveToNobody(d / "link.txt");
         },
         "link.txt", true,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.txt"));
             EXPECT_EQ(readBytes(d / "later.txt"), "new");
         },
         {"later.txt", "link.txt"}},
        {"link to a read-only file is refused",
         [](const fs::path& d) {
             makeFile(d / "real.txt", "old", 0444);
             fs::create_symlink("real.txt", d / "link.txt");
             giveToNobody(d / "link.txt");
         },
         "link.txt", false,
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.txt"));
             EXPECT_EQ(readBytes(d / "real.txt"), "old");
         },
         {"link.txt", "real.txt"}},
        {"hard link is written in place, not split",
         [](const fs::path& d) {
             makeFile(d / "one.txt", "old", 0644);
             fs::create_hard_link(d / "one.txt", d / "two.txt");
         },
         "one.txt", true,
         [](const fs::path& d) {
             EXPECT_EQ(fs::hard_link_count(d / "one.txt"), 2u);
             EXPECT_EQ(readBytes(d / "two.txt"), "new");
         },
         {"one.txt", "two.txt"}},
        {"writable file in a closed folder is written in place",
         [](const fs::path& d) { makeFile(d / "f.txt", "older and longer", 0644); }, "f.txt", true,
         [](const fs::path& d) { EXPECT_EQ(modeOf(d / "f.txt"), 0644u); }, {"f.txt"}, 0555},
        {"someone else's writable file in a sticky folder is written in place",
         [](const fs::path& d) {
             // Folder and file belong to someone else (root), as /tmp does.
             makeFile(d / "f.txt", "older and longer", 0666);
             if (runningAsRoot() && (::chown(d.c_str(), 0, 0) != 0 || ::chown((d / "f.txt").c_str(), 0, 0) != 0)) {
                 ADD_FAILURE() << "chown";
             }
         },
         "f.txt", true,
         [](const fs::path& d) {
             EXPECT_EQ(modeOf(d / "f.txt"), 0666u);
             struct stat info {};
             if (runningAsRoot()) {
                 ASSERT_EQ(::stat((d / "f.txt").c_str(), &info), 0);
                 EXPECT_EQ(info.st_uid, 0u);
             }
         },
         {"f.txt"}, 01777},
        {"new file in a closed folder is refused", [](const fs::path&) {}, "f.txt", false, {}, {}, 0555},
        {"longest name saves new", [](const fs::path&) {}, longName, true, {}, {longName}},
        {"longest name saves over an earlier file",
         [&](const fs::path& d) { makeFile(d / longName, "old", 0600); }, longName, true,
         [&](const fs::path& d) { EXPECT_EQ(modeOf(d / longName), 0600u); }, {longName}},
        {"folder in the file's place is refused",
         [](const fs::path& d) {
             fs::create_directories(d / "f.txt" / "inner");
             giveToNobody(d / "f.txt");
         },
         "f.txt", false, [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "f.txt" / "inner")); }, {"f.txt"}},
        {"missing folder is refused", [](const fs::path&) {}, "missing/f.txt", false, {}, {}},
    };

    const TempFolder folder("klevora-safe-save");
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder / std::to_string(number++);
        fs::create_directory(dir);
        giveToNobody(dir);
        c.setUp(dir);
        fs::permissions(dir, static_cast<fs::perms>(c.folderMode));

        const std::string outcome = asUnprivileged([&] { return saveOutcome(dir / c.target, "new"); });
        if (c.saved) {
            EXPECT_EQ(outcome, "saved");
            std::error_code ec;
            EXPECT_EQ(readBytes(fs::canonical(dir / c.target, ec)), "new");
        } else {
            EXPECT_EQ(outcome.rfind(kRefused, 0), 0u) << outcome;
            // The message names the file the user chose.
            EXPECT_NE(outcome.find((dir / c.target).string()), std::string::npos) << outcome;
        }
        try {
            if (c.check) c.check(dir);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(namesIn(dir), c.namesAfter);
        fs::permissions(dir, fs::perms::owner_all);
    }
}

TEST(SafeSave, NewFileGetsTheUsualModeLeftByTheUmask) {
    const TempFolder folder("klevora-safe-save");
    const mode_t mask = ::umask(027);
    saveFile(folder / "new.txt", "x");
    ::umask(mask);
    EXPECT_EQ(modeOf(folder / "new.txt"), 0640u);
}

// Root may give a file away; saving over a file of another user keeps it
// theirs, with its group and mode.
TEST(SafeSave, RootKeepsTheOwnerAndGroupOfTheReplacedFile) {
    if (!runningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
    const TempFolder folder("klevora-safe-save");
    const fs::path file = folder / "theirs.txt";
    makeFile(file, "old", 0640);
    saveFile(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobodyIds().uid);
    EXPECT_EQ(info.st_gid, nobodyIds().gid);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(readBytes(file), "new");
}

// A write that fails half-way (here the file size limit, which stops root
// too) leaves the earlier file whole and no temporary file behind.
TEST(SafeSave, FailedWriteLeavesTheEarlierFileWholeAndNothingBehind) {
    const TempFolder folder("klevora-safe-save");
    const fs::path file = folder / "f.txt";
    makeFile(file, "earlier", 0644);

    FileSizeLimit limit(4);
    ASSERT_TRUE(limit.active());
    const std::string outcome = saveOutcome(file, std::string(100, 'x'));
    limit.lift();

    EXPECT_EQ(outcome, "Не удается записать файл " + file.string() + ": ошибка записи");
    EXPECT_EQ(readBytes(file), "earlier");
    EXPECT_EQ(namesIn(folder.root()), std::set<std::string>{"f.txt"});
}

TEST(SafeSave, LinkLoopIsRefused) {
    const TempFolder folder("klevora-safe-save");
    fs::create_symlink("b", folder / "a");
    fs::create_symlink("a", folder / "b");
    EXPECT_EQ(saveOutcome(folder / "a", "x").rfind(kRefused, 0), 0u);
    EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"a", "b"}));
}

#endif  // _WIN32
