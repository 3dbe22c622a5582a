// The cases below are POSIX rights, owners and links; the Windows side has its own.
#ifndef _WIN32

#include "../as_nobody.h"
#include "../file_size_limit.h"
#include "../small_file_system.h"
#include "../temp_folder.h"

#include "errors.h"
#include "safe_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

std::string refusal(const fs::path& path, const std::string& reason) {
    return std::string(kRefused) + path.string() + ": " + reason;
}

// A link, made by root and given to its owner, as that user would have made it.
struct LinkMade {
    const char* at;      // relative to the case's folder
    const char* target;  // as the link holds it
    bool byNobody;
};

struct LinkCase {
    const char* name;
    unsigned sharedMode;   // of the folder "st", owned by root unless sharedByNobody
    bool sharedByNobody;
    std::vector<LinkMade> links;
    const char* refusedWith;  // the reason, or nullptr when saved
    const char* written;      // the file the save ends at, when saved
    const char* chosen = "st/out.txt";  // the path the save is given
    unsigned subMode = 0755;            // of the folder "st/sub", owned by root
};

}  // namespace

// A save resolves links itself, so it makes the test the system makes before
// following one (fs.protected_symlinks): root saving at a name another user
// planted in a shared folder must not replace root's own file behind it.
TEST(SafeSaveLinks, LinksTheSystemWouldNotFollowAreRefused) {
    if (!runningAsRoot()) GTEST_SKIP() << "a link owned by another user can only be made by root";
    constexpr const char* kForeign = "ссылку в общей папке оставил другой пользователь";
    constexpr const char* kDangling = "ссылка ведет к несуществующему файлу в другой папке";
    const LinkCase cases[] = {
        {"another user's link to root's file in a folder like /tmp", 01777, false,
         {{"st/out.txt", "../secret", true}}, kForeign, nullptr},
        {"another user's link to no file in a folder like /tmp", 01777, false,
         {{"st/out.txt", "../made.txt", true}}, kForeign, nullptr},
        {"another user's link deep in a chain", 01777, false,
         {{"st/out.txt", "second", false}, {"st/second", "../secret", true}}, kForeign, nullptr},
        {"the saver's own link to a file not there, in another folder", 0755, false,
         {{"st/out.txt", "../made.txt", false}}, kDangling, nullptr},
        {"a chain that ends at a file not there, in another folder", 0755, false,
         {{"st/out.txt", "sub/inner", false}, {"st/sub/inner", "../../made.txt", false}}, kDangling, nullptr},
        {"the shared folder's owner's link", 01777, true, {{"st/out.txt", "../secret", true}}, nullptr, "secret"},
        {"the saver's own link in a shared folder", 01777, false, {{"st/out.txt", "../secret", false}}, nullptr,
         "secret"},
        {"another user's link in a folder that is not sticky", 0777, false, {{"st/out.txt", "../secret", true}},
         nullptr, "secret"},
        {"another user's link in a sticky folder not all may write", 01755, false,
         {{"st/out.txt", "../secret", true}}, nullptr, "secret"},
        {"a link to a file not there, in its own folder named another way", 0755, false,
         {{"st/out.txt", "../st/made.txt", false}}, nullptr, "st/made.txt"},
        // A folder on the way is a link too, and the same rule holds for it.
        {"another user's link as a folder on the way in a folder like /tmp", 01777, false,
         {{"st/dirlink", "../private", true}}, kForeign, nullptr, "st/dirlink/victim.txt"},
        {"another user's link as a folder on the way to a file not there", 01777, false,
         {{"st/dirlink", "../private", true}}, kForeign, nullptr, "st/dirlink/new.txt"},
        {"another user's link as a folder, reached through the saver's own link", 01777, false,
         {{"st/mine", "dirlink", false}, {"st/dirlink", "../private", true}}, kForeign, nullptr,
         "st/mine/victim.txt"},
        {"another user's link as a folder in the target of the last name's link", 01777, false,
         {{"st/out.txt", "dirlink/victim.txt", false}, {"st/dirlink", "../private", true}}, kForeign, nullptr},
        {"another user's link as a folder in a plain folder inside a shared one", 01777, false,
         {{"st/sub/inner", "../../private", true}}, nullptr, "private/victim.txt", "st/sub/inner/victim.txt"},
        {"another user's link as a folder in a shared folder deeper on the way", 0755, false,
         {{"st/sub/inner", "../../private", true}}, kForeign, nullptr, "st/sub/inner/victim.txt", 01777},
        {"the shared folder's owner's link as a folder on the way", 01777, true,
         {{"st/dirlink", "../private", true}}, nullptr, "private/victim.txt", "st/dirlink/victim.txt"},
        {"the saver's own link as a folder on the way", 01777, false, {{"st/dirlink", "../private", false}},
         nullptr, "private/victim.txt", "st/dirlink/victim.txt"},
        {"another user's link as a folder on the way, in a folder that is not sticky", 0777, false,
         {{"st/dirlink", "../private", true}}, nullptr, "private/victim.txt", "st/dirlink/victim.txt"},
    };
    const TempFolder folder("klevora-safe-save");
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder / std::to_string(number++);
        fs::create_directories(dir / "st" / "sub");
        fs::create_directories(dir / "private");
        for (const char* secret : {"secret", "private/victim.txt"}) {
            { std::ofstream(dir / secret) << "secret"; }
            fs::permissions(dir / secret, fs::perms::owner_read | fs::perms::owner_write);
        }
        fs::permissions(dir / "st" / "sub", static_cast<fs::perms>(c.subMode));
        for (const auto& link : c.links) {
            fs::create_symlink(link.target, dir / link.at);
            if (link.byNobody) giveToNobody(dir / link.at);
        }
        if (c.sharedByNobody) giveToNobody(dir / "st");
        fs::permissions(dir / "st", static_cast<fs::perms>(c.sharedMode));

        const fs::path chosen = dir / c.chosen;
        const std::string outcome = saveOutcome(chosen, "new");
        if (c.refusedWith) {
            EXPECT_EQ(outcome, refusal(chosen, c.refusedWith));
            EXPECT_EQ(readBytes(dir / "secret"), "secret");
            EXPECT_EQ(readBytes(dir / "private/victim.txt"), "secret");
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "made.txt")));
            EXPECT_EQ(namesIn(dir / "private"), std::set<std::string>{"victim.txt"});
        } else {
            EXPECT_EQ(outcome, "saved");
            EXPECT_EQ(readBytes(dir / c.written), "new");
        }
        for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(dir / link.at)) << link.at;
    }
}

// The user who follows a link is the one the process acts as: a user other
// than root, saving through a folder on the way that a third user made a
// link in a shared folder, is refused too; their own such link is followed.
TEST(SafeSaveLinks, FolderLinksOnTheWayAreJudgedForTheUserWhoSaves) {
    if (!runningAsRoot()) GTEST_SKIP() << "links owned by other users can only be made by root";
    constexpr uid_t kThirdUser = 54321;
    struct Case {
        const char* name;
        bool byNobody;  // else by the third user
        bool saved;
    };
    const Case cases[] = {
        {"a third user's link", false, false},
        {"the saver's own link", true, true},
    };
    const TempFolder folder("klevora-safe-save");
    fs::permissions(folder.root(), static_cast<fs::perms>(0755));
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder / std::to_string(number++);
        fs::create_directories(dir / "st");
        fs::create_directories(dir / "mine");
        makeFile(dir / "mine" / "f.txt", "earlier", 0644);
        giveToNobody(dir / "mine");
        fs::permissions(dir / "st", static_cast<fs::perms>(01777));
        fs::create_directory_symlink("../mine", dir / "st" / "dirlink");
        if (c.byNobody) {
            giveToNobody(dir / "st" / "dirlink");
        } else {
            ASSERT_EQ(::lchown((dir / "st" / "dirlink").c_str(), kThirdUser, kThirdUser), 0);
        }
        const fs::path chosen = dir / "st" / "dirlink" / "f.txt";
        const std::string outcome = asUnprivileged([&] { return saveOutcome(chosen, "later"); });
        EXPECT_EQ(outcome, c.saved ? "saved" : refusal(chosen, "ссылку в общей папке оставил другой пользователь"));
        EXPECT_EQ(readBytes(dir / "mine" / "f.txt"), c.saved ? "later" : "earlier");
        EXPECT_EQ(namesIn(dir / "mine"), std::set<std::string>{"f.txt"});
    }
}

namespace {

struct FullDiskCase {
    const char* name;
    std::function<void(const fs::path& dir)> setUp;  // f.txt and what else the folder holds
    unsigned folderMode;
    std::size_t spare;  // bytes left free
    bool saved;
    std::set<std::string> namesAfter;
};

std::string lines(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(word) + " line " + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace

// A file written in place has no earlier copy to fall back on: the save must
// learn that the disk is full before the first old byte is overwritten.
TEST(SafeSaveInPlace, FullDiskKeepsTheEarlierTextWhole) {
    const std::string earlier = lines("earlier", 1000);  // ~20 KB
    const std::string later = lines("later", 20000);     // ~350 KB
    const FullDiskCase cases[] = {
        {"hard-linked file",
         [](const fs::path& d) {
             fs::create_hard_link(d / "f.txt", d / "g.txt");
         },
         0755, 64 * 1024, false, {"f.txt", "g.txt"}},
        {"file in a folder closed to new files", [](const fs::path&) {}, 0555, 64 * 1024, false, {"f.txt"}},
        {"another user's file in a sticky folder",
         [](const fs::path& d) {
             fs::permissions(d / "f.txt", static_cast<fs::perms>(0666));
             if (runningAsRoot() && (::chown(d.c_str(), 0, 0) != 0 || ::chown((d / "f.txt").c_str(), 0, 0) != 0)) {
                 ADD_FAILURE() << "chown";
             }
         },
         01777, 64 * 1024, false, {"f.txt"}},
        {"hard-linked file with room enough",
         [](const fs::path& d) {
             fs::create_hard_link(d / "f.txt", d / "g.txt");
         },
         0755, 1024 * 1024, true, {"f.txt", "g.txt"}},
    };

    const TempFolder folder("klevora-safe-save");
    SmallFileSystem disk(folder / "disk", 2 * 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.error();
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder / "disk" / std::to_string(number++);
        fs::create_directory(dir);
        giveToNobody(dir);
        makeFile(dir / "f.txt", earlier, 0644);
        c.setUp(dir);
        fs::permissions(dir, static_cast<fs::perms>(c.folderMode));
        disk.fillLeaving(c.spare);

        const fs::path file = dir / "f.txt";
        const std::string outcome = asUnprivileged([&] { return saveOutcome(file, later); });
        const std::string expected = c.saved ? later : earlier;
        EXPECT_EQ(outcome, c.saved ? "saved" : refusal(file, "недостаточно места на диске"));
        EXPECT_TRUE(readBytes(file) == expected) << "f.txt holds " << readBytes(file).size() << " bytes";
        if (c.namesAfter.count("g.txt")) {
            EXPECT_TRUE(readBytes(dir / "g.txt") == expected);
        }
        EXPECT_EQ(namesIn(dir), c.namesAfter);

        disk.empty();
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
}

// With no room for a temporary file, a text that fits in the blocks the old
// file holds is written there in place; any other is refused, the old text
// whole and nothing left behind.
TEST(SafeSaveFullDisk, TextThatFitsTheOldFileIsWrittenInPlace) {
    struct Case {
        const char* name;
        std::string earlier;  // empty: no file there before
        std::string later;
        bool saved;
    };
    const std::string shortText = lines("short", 1000);  // ~20 KB
    const std::string longText = lines("long", 20000);   // ~350 KB
    std::string sameLength = longText;
    std::replace(sameLength.begin(), sameLength.end(), 'l', 'L');
    const Case cases[] = {
        {"a shorter text over a longer one", longText, shortText, true},
        {"a text as long as the old one", longText, sameLength, true},
        {"an empty text", longText, "", true},
        {"a longer text over a shorter one", shortText, longText, false},
        {"a new file", "", shortText, false},
    };
    const TempFolder folder("klevora-safe-save");
    SmallFileSystem disk(folder / "disk", 2 * 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.error();
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder / "disk" / std::to_string(number++);
        fs::create_directory(dir);
        const fs::path file = dir / "f.txt";
        if (!c.earlier.empty()) makeFile(file, c.earlier, 0640);
        disk.fillLeaving(0);

        const std::string outcome = saveOutcome(file, c.later);
        disk.empty();
        EXPECT_EQ(outcome, c.saved ? "saved" : refusal(file, "недостаточно места на диске"));
        if (c.earlier.empty()) {
            EXPECT_TRUE(namesIn(dir).empty());
        } else {
            EXPECT_TRUE(readBytes(file) == (c.saved ? c.later : c.earlier)) << readBytes(file).size() << " bytes";
            EXPECT_EQ(namesIn(dir), std::set<std::string>{"f.txt"});
            EXPECT_EQ(modeOf(file), 0640u);
        }
        fs::remove_all(dir);
    }

    // A long text made as it is written: its first part reaches the
    // temporary file before the disk is found full, and comes back from it.
    const fs::path file = folder / "disk" / "long.txt";
    const std::string earlier(1536 * 1024, 'e');
    std::string later;
    for (int i = 0; later.size() < 1300 * 1024; ++i) later += "piece " + std::to_string(i) + "\n";
    makeFile(file, earlier, 0644);
    disk.fillLeaving(1100 * 1024);
    std::string outcome = "saved";
    try {
        kl::SaveWriter writer(file);
        for (std::size_t at = 0; at < later.size(); at += 64 * 1024) {
            writer.write(std::string_view(later).substr(at, 64 * 1024));
        }
        writer.commit();
    } catch (const FileError& e) {
        outcome = e.what();
    }
    disk.empty();
    EXPECT_EQ(outcome, "saved");
    EXPECT_TRUE(readBytes(file) == later) << readBytes(file).size() << " bytes";
    EXPECT_EQ(namesIn(folder / "disk"), std::set<std::string>{"long.txt"});
}

// A read-only file system is told as such, not as a right the user lacks.
TEST(SafeSaveReadOnlyDisk, SavesAreRefusedWithTheirOwnReason) {
    const TempFolder folder("klevora-safe-save");
    SmallFileSystem disk(folder / "disk", 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.error();
    const fs::path old = folder / "disk" / "old.txt";
    makeFile(old, "earlier", 0644);
    if (!disk.makeReadOnly()) GTEST_SKIP() << "the file system cannot be made read-only: " << std::strerror(errno);
    for (const fs::path& file : {old, folder / "disk" / "new.txt"}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(saveOutcome(file, "later"), refusal(file, "диск доступен только для чтения"));
    }
    EXPECT_EQ(readBytes(old), "earlier");
    EXPECT_EQ(namesIn(folder / "disk"), std::set<std::string>{"old.txt"});
}

// The file size limit is not met by taking space, only by writing: it too
// must refuse the save before the earlier text is touched.
TEST(SafeSaveInPlace, FileSizeLimitKeepsTheEarlierTextWhole) {
    const TempFolder folder("klevora-safe-save");
    const fs::path file = folder / "f.txt";
    makeFile(file, "earlier", 0644);
    fs::create_hard_link(file, folder / "g.txt");

    FileSizeLimit limit(4);
    ASSERT_TRUE(limit.active());
    const std::string outcome = saveOutcome(file, std::string(100, 'x'));
    limit.lift();

    EXPECT_EQ(outcome, refusal(file, "файл больше допустимого размера"));
    EXPECT_EQ(readBytes(file), "earlier");
    EXPECT_EQ(readBytes(folder / "g.txt"), "earlier");
}

namespace {

int hookChannel = -1;

// Reports where the save stopped and waits there to be killed.
void stopHere(const fs::path& temporary) {
    const std::string line = temporary.string() + "\n";
    [[maybe_unused]] const ssize_t sent = ::write(hookChannel, line.data(), line.size());
    for (;;) ::pause();
}

}  // namespace

// A save killed while it writes leaves its temporary file; a save running at
// the same time must leave it alone, and the next save after the kill
// removes it.
TEST(SafeSaveLeftovers, KilledSaveLeavesAFileTheNextSaveRemoves) {
    const TempFolder folder("klevora-safe-save");
    const fs::path big = folder.write("big.txt", "earlier");

    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        hookChannel = channel[1];
        kl::setTemporaryFileHook(&stopHere);
        try {
            saveFile(big, std::string(8 * 1024 * 1024, 'x'));
        } catch (...) {
        }
        ::_exit(1);  // never reached the hook: the parent reads the end of the pipe
    }
    ::close(channel[1]);
    std::string line;
    char c;
    while (::read(channel[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(channel[0]);

    auto endChild = [&] {
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    };
    if (line.empty()) endChild();
    ASSERT_FALSE(line.empty()) << "the save never reached its temporary file";
    const fs::path temporary = line;
    EXPECT_TRUE(std::regex_match(temporary.filename().string(), std::regex(R"(\.klevora-save-[a-z0-9]{8}\.tmp)")))
        << temporary;
    EXPECT_EQ(temporary.parent_path(), folder.root());
    EXPECT_GT(fs::file_size(temporary), 0u);

    saveFile(folder / "other.txt", "while it writes");
    EXPECT_TRUE(fs::exists(temporary)) << "a live save's file was taken for a leftover";

    endChild();
    EXPECT_TRUE(fs::exists(temporary));
    saveFile(folder / "other.txt", "after the kill");
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(namesIn(folder.root()), (std::set<std::string>{"big.txt", "other.txt"}));
    EXPECT_EQ(readBytes(big), "earlier");
}

namespace {

struct LookAlike {
    const char* name;
    std::function<void(const fs::path& at)> make;
    bool removed;
};

void plainFile(const fs::path& at, const std::string& bytes) { std::ofstream(at, std::ios::binary) << bytes; }

}  // namespace

// Only what is surely a leftover of ours goes: named exactly as ours, a
// regular file of the saving user with no other name, and no save writing it.
TEST(SafeSaveLeftovers, OnlyOurOwnLeftoversAreRemoved) {
    const TempFolder folder("klevora-safe-save");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    std::vector<LookAlike> cases = {
        {".klevora-save-k3x9q0ab.tmp", [](const fs::path& at) { plainFile(at, "part of a text"); }, true},
        {".klevora-save-aaaaaaaa.tmp",
         [&](const fs::path& at) {
             plainFile(at, "");
             fs::last_write_time(at, longAgo);
         },
         true},
        // A save between making its file and locking it.
        {".klevora-save-bbbbbbbb.tmp", [](const fs::path& at) { plainFile(at, ""); }, false},
        {".klabc123", [](const fs::path& at) { plainFile(at, "x"); }, false},
        {".klevora-save-k3x9q0ab.tmp.bak", [](const fs::path& at) { plainFile(at, "x"); }, false},
        {".klevora-save-K3X9Q0AB.tmp", [](const fs::path& at) { plainFile(at, "x"); }, false},
        {".klevora-save-k3x9q0a.tmp", [](const fs::path& at) { plainFile(at, "x"); }, false},
        {"klevora-save-k3x9q0ab.tmp", [](const fs::path& at) { plainFile(at, "x"); }, false},
        {".klevora-save-link0000.tmp",
         [](const fs::path& at) {
             plainFile(at.parent_path() / "target.txt", "x");
             fs::create_symlink("target.txt", at);
         },
         false},
        {".klevora-save-folder00.tmp", [](const fs::path& at) { fs::create_directory(at); }, false},
        {".klevora-save-hardlink.tmp",
         [](const fs::path& at) {
             plainFile(at, "x");
             fs::create_hard_link(at, at.parent_path() / "kept.txt");
         },
         false},
        {".klevora-save-fifo0000.tmp", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
    };
    if (runningAsRoot()) {
        cases.push_back({".klevora-save-nobody00.tmp",
                         [](const fs::path& at) {
                             plainFile(at, "x");
                             giveToNobody(at);
                         },
                         false});
    }
    for (const auto& c : cases) c.make(folder / c.name);

    saveFile(folder / "save.txt", "x");

    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed) << c.name;
    }
    EXPECT_EQ(readBytes(folder / "target.txt"), "x");
    EXPECT_EQ(readBytes(folder / "kept.txt"), "x");
}

namespace {

// A text made as it is written: many small pieces, then one larger than the
// save's own piece, so both ways into the temporary file are taken. Every
// line differs, so a piece out of place shows.
std::vector<std::string> piecesOfALongText() {
    std::vector<std::string> pieces;
    for (int i = 0; i < 40000; ++i) pieces.push_back("piece " + std::to_string(i) + " of a long text\r\n");
    std::string large;
    for (int i = 0; large.size() < (std::size_t{3} << 20); ++i) large += "large " + std::to_string(i) + "\r\n";
    pieces.push_back(large);
    return pieces;
}

struct StreamCase {
    const char* name;
    std::function<void(const fs::path& dir)> setUp;  // f.txt is there already
    unsigned folderMode;
    std::size_t sizeLimit;  // 0: none
    bool commit;
    std::string story;       // what the writer came to, told by writeInPieces
    bool replaced;           // f.txt (and g.txt, if there) holds the new text afterwards
    std::set<std::string> namesAfter;
};

// Writes the pieces to f.txt and tells what happened: the first error, if
// any, and whether a later call reports it again; whether the target still
// held its earlier text before commit; and the commit.
std::string writeInPieces(const fs::path& file, const std::vector<std::string>& pieces, const StreamCase& c) {
    std::optional<FileSizeLimit> limit;
    if (c.sizeLimit) limit.emplace(c.sizeLimit);
    std::string story;
    kl::SaveWriter writer(file);
    try {
        for (const auto& piece : pieces) writer.write(piece);
    } catch (const FileError& e) {
        story += e.what();
        try {
            writer.commit();
            story += " | committed after all";
        } catch (const FileError& again) {
            story += std::string(again.what()) == e.what() ? " | again" : " | another error";
        }
    }
    story += readBytes(file) == "earlier" ? " | earlier kept" : " | earlier changed";
    if (c.commit && story.find(kRefused) == std::string::npos) {
        writer.commit();
        story += " | committed";
    }
    return story;
}

}  // namespace

// The writer's text reaches the target only at commit: until then, and for
// ever when it is dropped or a write fails, the earlier file stays whole and
// no temporary file is left, whichever way the target is written.
TEST(SafeSaveWriter, TextMadeAsItIsWrittenIsWholeOrNotAtAll) {
    const std::vector<std::string> pieces = piecesOfALongText();
    std::string text;
    for (const auto& piece : pieces) text += piece;
    const auto hardLink = [](const fs::path& d) { fs::create_hard_link(d / "f.txt", d / "g.txt"); };
    const auto nothing = [](const fs::path&) {};
    const StreamCase cases[] = {
        {"replaced", nothing, 0755, 0, true, " | earlier kept | committed", true, {"f.txt"}},
        {"dropped before commit", nothing, 0755, 0, false, " | earlier kept", false, {"f.txt"}},
        {"a write fails half-way", nothing, 0755, std::size_t{3} << 20, true,
         "ошибка записи | again | earlier kept", false, {"f.txt"}},
        {"hard-linked, written in place", hardLink, 0755, 0, true, " | earlier kept | committed", true,
         {"f.txt", "g.txt"}},
        {"hard-linked, dropped", hardLink, 0755, 0, false, " | earlier kept", false, {"f.txt", "g.txt"}},
        {"hard-linked, a write fails half-way", hardLink, 0755, std::size_t{3} << 20, true,
         "файл больше допустимого размера | again | earlier kept", false, {"f.txt", "g.txt"}},
        {"in a closed folder, written in place", nothing, 0555, 0, true, " | earlier kept | committed", true,
         {"f.txt"}},
        {"in a closed folder, dropped", nothing, 0555, 0, false, " | earlier kept", false, {"f.txt"}},
    };

    const TempFolder folder("klevora-safe-save");
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder / std::to_string(number++);
        fs::create_directory(dir);
        giveToNobody(dir);
        makeFile(dir / "f.txt", "earlier", 0644);
        c.setUp(dir);
        fs::permissions(dir, static_cast<fs::perms>(c.folderMode));

        const fs::path file = dir / "f.txt";
        std::string story = asUnprivileged([&] { return writeInPieces(file, pieces, c); });
        // The error names the file the user chose.
        const std::string refused = kRefused + file.string() + ": ";
        if (story.rfind(refused, 0) == 0) story.erase(0, refused.size());
        EXPECT_EQ(story, c.story);
        const std::string& expected = c.replaced ? text : std::string("earlier");
        EXPECT_TRUE(readBytes(file) == expected) << "f.txt holds " << readBytes(file).size() << " bytes";
        if (c.namesAfter.count("g.txt")) {
            EXPECT_TRUE(readBytes(dir / "g.txt") == expected) << "g.txt holds " << readBytes(dir / "g.txt").size();
        }
        EXPECT_EQ(namesIn(dir), c.namesAfter);
        fs::permissions(dir, fs::perms::owner_all);
    }
}

#endif  // _WIN32
