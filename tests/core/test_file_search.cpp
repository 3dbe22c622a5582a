#include "../folder_links.h"
#include "../temp_folder.h"

#include "file_io.h"
#include "file_search.h"
#include "platform_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stop_token>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using kl::SearchFolder;

namespace {

class SearchTree : public testing::Test {
protected:
    std::string path(const std::string& relative = "") const {
        return relative.empty() ? utf8Text(root_) : utf8Text(root_ / utf8Path(native(relative)));
    }
    void file(const std::string& relative) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }
    void folder(const std::string& relative) const { fs::create_directories(root_ / relative); }

    struct Result {
        std::vector<std::string> found;
        std::vector<std::string> folders;
    };
    static Result search(const std::string& folderText, const std::string& name) {
        Result result;
        SearchFolder(
            folderText, name, [&](const std::string& p) { result.found.push_back(p); },
            [&](const std::string& f) { result.folders.push_back(f); });
        return result;
    }

    // The tree most cases share.
    void buildTree() const {
        file("Fishlog.txt");
        file("A/B/Fishlog.txt");
        file("A/Fishlog.txt/Fishlog.txt");  // inside a folder named like the file
        file("A/x.txt");
        file(".hidden/Fishlog.txt");
        file("C/fishlog.txt");
        file("C/.Fishlog.txt");
        file("Data/Fishlog.txt");
        file("DataOld/Fishlog.txt");
        folder("Empty");
        makeFolderLink("../..", root_ / "A/B/up");   // back up to the root
        makeFolderLink("../A", root_ / "C/toA");
        folder("L");
        makeFolderLink("../Data", root_ / "L/Fishlog.txt");  // a folder to the user
        makeFileLink("../Fishlog.txt", root_ / "Empty/Fishlog.txt");  // a file to the user
    }

    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    const TempFolder folder_{"klevora-search"};
    const fs::path root_ = folder_.root();
    const RemoveLinksAtEnd links_;
};

}  // namespace

TEST_F(SearchTree, FindsEveryFileOfTheNameOnceAndNoFolders) {
    buildTree();
    const std::string base = path() + native("/");
    const Result r = search(base, "Fishlog.txt");
    EXPECT_EQ(sorted(r.found), sorted({
                                   base + native("Fishlog.txt"),
                                   base + native("A/B/Fishlog.txt"),
                                   base + native("A/Fishlog.txt/Fishlog.txt"),
                                   base + native(".hidden/Fishlog.txt"),
                                   base + native("Data/Fishlog.txt"),
                                   base + native("DataOld/Fishlog.txt"),
                                   base + native("Empty/Fishlog.txt"),
                               }));
    // Every real folder once, after its own subtree; the links never.
    EXPECT_EQ(sorted(r.folders), sorted({
                                     base + native("A/B/"), base + native("A/Fishlog.txt/"), base + native("A/"), base + native(".hidden/"),
                                     base + native("C/"), base + native("Data/"), base + native("DataOld/"), base + native("Empty/"), base + native("L/"), base,
                                 }));
    EXPECT_EQ(r.folders.back(), base);
    for (const auto& f : r.found) {
        const auto done = std::find_if(r.folders.begin(), r.folders.end(),
                                       [&](const std::string& folder) { return f.starts_with(folder); });
        ASSERT_NE(done, r.folders.end());
    }
}

TEST_F(SearchTree, NameMustMatchExactly) {
    buildTree();
    const std::string base = path() + native("/");
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"fishlog.txt", {base + native("C/fishlog.txt")}},
        {".Fishlog.txt", {base + native("C/.Fishlog.txt")}},  // hidden files count
        {"FISHLOG.TXT", {}},
        {"Fishlog", {}},
        {"x.txt", {base + native("A/x.txt")}},
        {"B", {}},  // a folder name
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(sorted(search(base, name).found), sorted(expected)) << name;
    }
}

TEST_F(SearchTree, SubtreesComeAtTheirPlaceInTheListing) {
    buildTree();
    const std::string base = path() + native("/");
    // Order of the root's entries as the file system lists them.
    std::map<std::string, std::size_t> position;
    for (const auto& entry : fs::directory_iterator(root_)) position[utf8Text(entry.path().filename())] = position.size();
    const Result r = search(base, "Fishlog.txt");
    ASSERT_EQ(r.found.size(), 7u);
    std::size_t last = 0;
    for (const auto& f : r.found) {
        const std::string rest = f.substr(base.size());
        const std::string top = rest.substr(0, rest.find(kl::folderSeparator()));
        ASSERT_TRUE(position.count(top)) << f;
        EXPECT_GE(position[top], last) << "out of listing order, or a subtree split: " << f;
        last = position[top];
    }
    // The two files under A come together: A's subtree is not interleaved.
    const auto firstA = std::find_if(r.found.begin(), r.found.end(), [&](auto& f) { return f.starts_with(base + native("A/")); });
    ASSERT_NE(firstA, r.found.end());
    ASSERT_LT(firstA + 1, r.found.end());
    EXPECT_TRUE(firstA[1].starts_with(base + native("A/")));
}

TEST_F(SearchTree, FolderTextWithoutSeparatorIsThatFolder) {
    buildTree();
    const Result r = search(path("Data"), "Fishlog.txt");
    EXPECT_EQ(r.found, std::vector<std::string>{path("Data") + native("/Fishlog.txt")});
    EXPECT_EQ(r.folders, std::vector<std::string>{path("Data") + native("/")});
    EXPECT_EQ(kl::folderPrefix(path("Data")), path("Data") + native("/"));
    EXPECT_EQ(kl::folderPrefix(path("Data") + native("/")), path("Data") + native("/"));
    EXPECT_EQ(kl::folderPrefix(""), "");
}

TEST_F(SearchTree, MissingFolderOrFileGivesNothing) {
    buildTree();
    for (const std::string& text : {path("Nowhere") + native("/"), path("A/x.txt"), path("Dat")}) {
        const Result r = search(text, "Fishlog.txt");
        EXPECT_TRUE(r.found.empty()) << text;
        EXPECT_EQ(r.folders.size(), 1u) << text;  // the window still handles its events once
    }
}

TEST_F(SearchTree, LinkCycleAtTheTopEnds) {
    // A link to its own folder beside a real file: the search ends and
    // reports the file once.
    file("Fishlog.txt");
    makeFolderLink(".", root_ / "self");
    makeFolderLink(utf8Text(root_), root_ / "abs");
    const Result r = search(path(), "Fishlog.txt");
    EXPECT_EQ(r.found, std::vector<std::string>{path() + native("/Fishlog.txt")});
}

TEST_F(SearchTree, EmptyFolderTextSearchesTheWorkingFolder) {
    file("W/Fishlog.txt");
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    const Result r = search("", "Fishlog.txt");
    fs::current_path(before);
    EXPECT_EQ(r.found, std::vector<std::string>{native("W/Fishlog.txt")});
}

#ifndef _WIN32

// Trees deeper than the system's path limit, and a folder closed to the
// searching user: cases where the rules of POSIX systems matter.

namespace {

// Makes and removes a chain of folders relative to each parent's handle,
// since no path text may name the deep end of it. It holds no handle
// between calls, so a chain may be deeper than the process has handles.
class DeepChain {
public:
    DeepChain(const fs::path& root, std::vector<std::string> names) : root_(root), names_(std::move(names)) {
        int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        for (std::size_t depth = 0; depth < names_.size() && fd >= 0; ++depth) {
            const char* name = names_[depth].c_str();
            if (::mkdirat(fd, name, 0755) != 0) ADD_FAILURE() << "mkdirat failed at depth " << depth;
            const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = child;
        }
        if (fd < 0) ADD_FAILURE() << "the chain could not be made";
        ::close(fd);
    }
    ~DeepChain() {
        int fd = open(names_.size());
        for (std::size_t depth = names_.size(); depth > 0 && fd >= 0; --depth) {
            for (const auto& file : files_[depth]) ::unlinkat(fd, file.c_str(), 0);
            for (const auto& side : sides_[depth]) {
                const int folder = ::openat(fd, side.c_str(), O_RDONLY | O_DIRECTORY);
                ::unlinkat(folder, "Fishlog.txt", 0);
                ::close(folder);
                ::unlinkat(fd, side.c_str(), AT_REMOVEDIR);
            }
            // Nothing in the chain is a link, so ".." is the folder above.
            const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = parent;
            ::unlinkat(fd, names_[depth - 1].c_str(), AT_REMOVEDIR);
        }
        ::close(fd);
    }
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    // A file in the folder at that depth (1 is the first folder of the chain).
    void file(std::size_t depth, const std::string& name) {
        const int folder = open(depth);
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::close(folder);
        ASSERT_GE(fd, 0);
        ::close(fd);
        files_[depth].push_back(name);
    }
    // A folder beside the next one of the chain, holding a Fishlog.txt.
    void side(std::size_t depth, const std::string& name) {
        const int parent = open(depth);
        const bool made = ::mkdirat(parent, name.c_str(), 0755) == 0;
        const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(parent);
        ASSERT_TRUE(made);
        const int fd = ::openat(folder, "Fishlog.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ::close(folder);
        sides_[depth].push_back(name);
    }
    std::string path(const std::string& base, std::size_t depth) const {
        std::string text = base;
        for (std::size_t i = 0; i < depth; ++i) text += names_[i] + "/";
        return text;
    }

private:
    // The folder at that depth (0 is the root), reached a step at a time.
    int open(std::size_t depth) const {
        int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        for (std::size_t i = 0; i < depth && fd >= 0; ++i) {
            const int child = ::openat(fd, names_[i].c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = child;
        }
        return fd;
    }

    fs::path root_;
    std::vector<std::string> names_;
    std::map<std::size_t, std::vector<std::string>> files_;
    std::map<std::size_t, std::vector<std::string>> sides_;
};

}  // namespace

TEST_F(SearchTree, TreeDeeperThanThePathLimitIsSearchedWhole) {
    // 90 folders of 200-byte names: the deepest paths are over 18000
    // bytes, far past the 4096 that a path text may hold here. Folders
    // beside the chain are met on the way back up, when the walk has long
    // let go of the handles of the folders near the top.
    constexpr std::size_t kDepth = 90;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kDepth; ++i) {
        names.push_back(std::string(197, static_cast<char>('a' + i % 26)) + std::to_string(100 + i));
    }
    DeepChain chain(root_, names);
    const std::size_t depths[] = {1, 10, 20, 21, 25, 31, 60, 89, 90};
    for (std::size_t depth : depths) chain.file(depth, "Fishlog.txt");
    chain.file(kDepth, "other.txt");
    const std::size_t sideDepths[] = {1, 2, 5, 24, 70};
    for (std::size_t depth : sideDepths) {
        chain.side(depth, "side0");
        chain.side(depth, "~side");  // one of the two is likely listed after the chain
    }
    const std::string base = path() + "/";
    ASSERT_GT(chain.path(base, 32).size(), 4096u);

    const Result r = search(base, "Fishlog.txt");
    std::vector<std::string> expected;
    for (std::size_t depth : depths) expected.push_back(chain.path(base, depth) + "Fishlog.txt");
    for (std::size_t depth : sideDepths) {
        expected.push_back(chain.path(base, depth) + "side0/Fishlog.txt");
        expected.push_back(chain.path(base, depth) + "~side/Fishlog.txt");
    }
    // Compared whole but reported short: the paths run to kilobytes.
    EXPECT_TRUE(sorted(r.found) == sorted(expected)) << r.found.size() << " found of " << expected.size();
    EXPECT_EQ(r.folders.size(), kDepth + 1 + 2 * std::size(sideDepths));
}

namespace {

// Runs action in a child process and gives the text it returned, or a text
// beginning with "!" when the child did not finish: limits set there stay
// there.
std::string inChild(const std::function<std::string()>& action) {
    int channel[2];
    // Closed on exec: a helper the child may start (the sanitizers'
    // symbolizer, when it reports its death) must not keep the pipe open.
    if (::pipe2(channel, O_CLOEXEC) != 0) return "!pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "!fork failed";
    if (child == 0) {
        ::close(channel[0]);
        // Nothing may leave the child but its text: an exception that went
        // on into the test framework would run the rest of the tests here.
        std::string result;
        try {
            result = action();
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        } catch (...) {
            result = "exception";
        }
        const ssize_t written = ::write(channel[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 5);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "!child failed: " + result;
    return result;
}

}  // namespace

TEST_F(SearchTree, TreeFiveThousandFoldersDeepIsSearchedWholeWithFewHandles) {
    // 5,000 folders of 100-byte names: paths of half a megabyte at the
    // bottom. The search runs with 200 handles allowed, so one held per
    // level would run out long before the bottom; side folders high up are
    // met only on the way back, after the handles there have been let go.
    // What the walk costs in memory on such a chain: bench_find --deep.
    constexpr std::size_t kDepth = 5000;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kDepth; ++i) {
        names.push_back(std::string(96, static_cast<char>('a' + i % 26)) + std::to_string(1000 + i));
    }
    // In memory where the system has a folder there: on a disk the 5,000
    // folders cost seconds of metadata writes that the search cares nothing for.
    const fs::path memory = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                                ? fs::path("/dev/shm")
                                : fs::temp_directory_path();
    struct RemovedAtEnd {
        fs::path root;
        ~RemovedAtEnd() {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    } top{memory / ("klevora-deep-" + std::to_string(std::random_device()()))};
    fs::create_directory(top.root);
    DeepChain chain(top.root, names);  // removed before top
    const std::size_t depths[] = {1, 63, 64, 65, 66, 129, 2500, 4999, 5000};
    for (std::size_t depth : depths) chain.file(depth, "Fishlog.txt");
    const std::size_t sideDepths[] = {1, 2, 64, 300, 4000, 4999};
    for (std::size_t depth : sideDepths) {
        chain.side(depth, "side0");
        chain.side(depth, "~side");
    }
    const std::string base = top.root.string() + "/";
    std::vector<std::string> expected;
    for (std::size_t depth : depths) expected.push_back(chain.path(base, depth) + "Fishlog.txt");
    for (std::size_t depth : sideDepths) {
        expected.push_back(chain.path(base, depth) + "side0/Fishlog.txt");
        expected.push_back(chain.path(base, depth) + "~side/Fishlog.txt");
    }
    const std::size_t folders = kDepth + 1 + 2 * std::size(sideDepths);

    const std::string outcome = inChild([&]() -> std::string {
        const rlimit few{200, 200};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return "setrlimit failed";
        // The folders are counted, not kept: a copy of every folder's path
        // would be the very cost the walk avoids.
        std::vector<std::string> found;
        std::size_t done = 0;
        SearchFolder(
            base, "Fishlog.txt", [&](const std::string& p) { found.push_back(p); },
            [&](const std::string&) { ++done; });
        // Compared whole but reported short: the paths run to half a megabyte.
        std::string text;
        if (sorted(found) != sorted(expected)) {
            text += std::to_string(found.size()) + " found of " + std::to_string(expected.size()) + "; ";
        }
        if (done != folders) text += std::to_string(done) + " folders done; ";
        return text.empty() ? "whole" : text;
    });
    EXPECT_EQ(outcome, "whole");
}

TEST_F(SearchTree, LinksAreNotFollowedAtAnyDepth) {
    // A loop of links deep down, and a link out of the tree to a real file:
    // neither is walked, so the search ends and the outside file is missed.
    file("outside/Fishlog.txt");
    std::string deep = "in";
    for (int i = 0; i < 40; ++i) deep += "/d";
    folder(deep);
    file(deep + "/Fishlog.txt");
    fs::create_directory_symlink(root_ / "in", root_ / deep / "loop");
    fs::create_directory_symlink("../../..", root_ / deep / "up");
    fs::create_directory_symlink(root_ / "outside", root_ / deep / "out");
    const Result r = search(path("in"), "Fishlog.txt");
    EXPECT_EQ(r.found, std::vector<std::string>{path(deep + "/Fishlog.txt")});
    EXPECT_EQ(r.folders.size(), 41u);
}

namespace {

// Runs the search in a child process that has dropped to the unprivileged
// user "nobody", as CI runs as root and root reads every folder. Returns the
// paths found, one a line, or nullopt when the child failed.
std::optional<std::string> searchAsNobody(const std::string& folderText, const std::string& name) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(3);
        if (::geteuid() == 0) _exit(4);
        std::string text;
        SearchFolder(folderText, name, [&](const std::string& p) { text += p + "\n"; });
        const ssize_t written = ::write(pipeFds[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 5);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

}  // namespace

TEST_F(SearchTree, UnreadableFolderIsSkipped) {
    file("Locked/Fishlog.txt");
    file("Open/Fishlog.txt");
    file("Open/Deeper/Fishlog.txt");
    // Listable but not enterable: the names in it are seen, its subfolders
    // cannot be opened.
    file("Shut/Fishlog.txt");
    file("Shut/Sub/Fishlog.txt");
    fs::permissions(root_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec |
                               fs::perms::group_read | fs::perms::group_exec);
    fs::permissions(root_ / "Locked", fs::perms::none);
    fs::permissions(root_ / "Shut", fs::perms::owner_all | fs::perms::others_read);
    const auto found = searchAsNobody(path() + "/", "Fishlog.txt");
    fs::permissions(root_ / "Locked", fs::perms::owner_all);
    fs::permissions(root_ / "Shut", fs::perms::owner_all);
    ASSERT_TRUE(found.has_value()) << "the search as nobody did not run";
    std::vector<std::string> lines;
    std::istringstream in(*found);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(sorted(lines), sorted({path() + "/Open/Fishlog.txt", path() + "/Open/Deeper/Fishlog.txt",
                                     path() + "/Shut/Fishlog.txt"}));
}

#endif

// A stop asked for while the search runs ends it before the next entry:
// what was found stays, nothing more is found, and the search says it was
// stopped. A stop asked for from another thread works the same.
TEST_F(SearchTree, StopEndsTheSearchAtOnceKeepingWhatWasFound) {
    for (int i = 0; i < 20; ++i) file("P" + std::to_string(i) + "/Fishlog.txt");
    file("Fishlog.txt");

    std::stop_source stopper;
    std::vector<std::string> found;
    std::size_t foldersAfterStop = 0;
    const kl::SearchEnd end = SearchFolder(
        path(), "Fishlog.txt",
        [&](const std::string& p) {
            found.push_back(p);
            stopper.request_stop();
        },
        [&](const std::string&) { foldersAfterStop += stopper.stop_requested() ? 1 : 0; }, stopper.get_token());
    EXPECT_EQ(end, kl::SearchEnd::Stopped);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(foldersAfterStop, 0u);

    std::vector<std::string> all;
    EXPECT_EQ(SearchFolder(path(), "Fishlog.txt", [&](const std::string& p) { all.push_back(p); }),
              kl::SearchEnd::Finished);
    EXPECT_EQ(all.size(), 21u);
    EXPECT_EQ(all.front(), found.front());

    // Stopped from another thread before it starts: not one entry is read.
    std::stop_source early;
    std::jthread([&] { early.request_stop(); }).join();
    found.clear();
    EXPECT_EQ(SearchFolder(path(), "Fishlog.txt", [&](const std::string& p) { found.push_back(p); }, {},
                           early.get_token()),
              kl::SearchEnd::Stopped);
    EXPECT_TRUE(found.empty());
}

// A single huge folder does not hold a stop back until its listing ends:
// the listing itself gives up at the next entry.
TEST_F(SearchTree, StopEndsAFolderListingAtTheNextEntry) {
    for (int i = 0; i < 2000; ++i) folder("Huge/Sub" + std::to_string(i));
    std::vector<kl::FolderEntry> entries;
    {
        kl::FolderChain chain(kl::folderPrefix(path("Huge")));
        chain.list("Fishlog.txt", entries);
    }
    EXPECT_EQ(entries.size(), 2000u);

    std::stop_source stopper;
    stopper.request_stop();
    entries.clear();
    kl::FolderChain chain(kl::folderPrefix(path("Huge")));
    chain.list("Fishlog.txt", entries, stopper.get_token());
    EXPECT_TRUE(entries.empty());
}
