#include "../temp_folder.h"

#include "file_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kl::SearchFolder;

namespace {

class SearchTree : public testing::Test {
protected:
    std::string path(const std::string& relative = "") const {
        return relative.empty() ? root_.string() : (root_ / relative).string();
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
        fs::create_directory_symlink("../..", root_ / "A/B/up");   // back up to the root
        fs::create_directory_symlink("../A", root_ / "C/toA");
        fs::create_directory_symlink("../Data", root_ / "C/Fishlog.txt");  // a folder to the user
        fs::create_symlink("../Fishlog.txt", root_ / "Empty/Fishlog.txt");  // a file to the user
    }

    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    const TempFolder folder_{"klevora-search"};
    const fs::path root_ = folder_.root();
};

}  // namespace

TEST_F(SearchTree, FindsEveryFileOfTheNameOnceAndNoFolders) {
    buildTree();
    const std::string base = path() + "/";
    const Result r = search(base, "Fishlog.txt");
    EXPECT_EQ(sorted(r.found), sorted({
                                   base + "Fishlog.txt",
                                   base + "A/B/Fishlog.txt",
                                   base + "A/Fishlog.txt/Fishlog.txt",
                                   base + ".hidden/Fishlog.txt",
                                   base + "Data/Fishlog.txt",
                                   base + "DataOld/Fishlog.txt",
                                   base + "Empty/Fishlog.txt",
                               }));
    // Every real folder once, after its own subtree; the links never.
    EXPECT_EQ(sorted(r.folders), sorted({
                                     base + "A/B/", base + "A/Fishlog.txt/", base + "A/", base + ".hidden/",
                                     base + "C/", base + "Data/", base + "DataOld/", base + "Empty/", base,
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
    const std::string base = path() + "/";
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"fishlog.txt", {base + "C/fishlog.txt"}},
        {".Fishlog.txt", {base + "C/.Fishlog.txt"}},  // hidden files count
        {"FISHLOG.TXT", {}},
        {"Fishlog", {}},
        {"x.txt", {base + "A/x.txt"}},
        {"B", {}},  // a folder name
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(sorted(search(base, name).found), sorted(expected)) << name;
    }
}

TEST_F(SearchTree, SubtreesComeAtTheirPlaceInTheListing) {
    buildTree();
    const std::string base = path() + "/";
    // Order of the root's entries as the file system lists them.
    std::map<std::string, std::size_t> position;
    for (const auto& entry : fs::directory_iterator(root_)) position[entry.path().filename().string()] = position.size();
    const Result r = search(base, "Fishlog.txt");
    ASSERT_EQ(r.found.size(), 7u);
    std::size_t last = 0;
    for (const auto& f : r.found) {
        const std::string rest = f.substr(base.size());
        const std::string top = rest.substr(0, rest.find('/'));
        ASSERT_TRUE(position.count(top)) << f;
        EXPECT_GE(position[top], last) << "out of listing order, or a subtree split: " << f;
        last = position[top];
    }
    // The two files under A come together: A's subtree is not interleaved.
    const auto firstA = std::find_if(r.found.begin(), r.found.end(), [&](auto& f) { return f.starts_with(base + "A/"); });
    ASSERT_NE(firstA, r.found.end());
    ASSERT_LT(firstA + 1, r.found.end());
    EXPECT_TRUE(firstA[1].starts_with(base + "A/"));
}

TEST_F(SearchTree, FolderTextWithoutSeparatorIsThatFolder) {
    buildTree();
    const Result r = search(path("Data"), "Fishlog.txt");
    EXPECT_EQ(r.found, std::vector<std::string>{path("Data") + "/Fishlog.txt"});
    EXPECT_EQ(r.folders, std::vector<std::string>{path("Data") + "/"});
    EXPECT_EQ(kl::folderPrefix(path("Data")), path("Data") + "/");
    EXPECT_EQ(kl::folderPrefix(path("Data") + "/"), path("Data") + "/");
    EXPECT_EQ(kl::folderPrefix(""), "");
}

TEST_F(SearchTree, MissingFolderOrFileGivesNothing) {
    buildTree();
    for (const std::string& text : {path("Nowhere") + "/", path("A/x.txt"), path("Dat")}) {
        const Result r = search(text, "Fishlog.txt");
        EXPECT_TRUE(r.found.empty()) << text;
        EXPECT_EQ(r.folders.size(), 1u) << text;  // the window still handles its events once
    }
}

TEST_F(SearchTree, LinkCycleAtTheTopEnds) {
    // A link to its own folder beside a real file: the search ends and
    // reports the file once.
    file("Fishlog.txt");
    fs::create_directory_symlink(".", root_ / "self");
    fs::create_directory_symlink(root_, root_ / "abs");
    const Result r = search(path(), "Fishlog.txt");
    EXPECT_EQ(r.found, std::vector<std::string>{path() + "/Fishlog.txt"});
}

TEST_F(SearchTree, UnreadableFolderIsSkipped) {
    file("Locked/Fishlog.txt");
    file("Open/Fishlog.txt");
    fs::permissions(root_ / "Locked", fs::perms::none);
    const bool locked = !std::ifstream(root_ / "Locked/Fishlog.txt").is_open();
    const Result r = search(path(), "Fishlog.txt");
    fs::permissions(root_ / "Locked", fs::perms::owner_all);
    if (locked) {
        EXPECT_EQ(r.found, std::vector<std::string>{path() + "/Open/Fishlog.txt"});
    } else {
        // Running with rights that ignore permissions: both are found.
        EXPECT_EQ(r.found.size(), 2u);
    }
    EXPECT_EQ(r.folders.size(), 3u);
}

TEST_F(SearchTree, EmptyFolderTextSearchesTheWorkingFolder) {
    file("W/Fishlog.txt");
    const fs::path before = fs::current_path();
    fs::current_path(root_);
    const Result r = search("", "Fishlog.txt");
    fs::current_path(before);
    EXPECT_EQ(r.found, std::vector<std::string>{"W/Fishlog.txt"});
}
