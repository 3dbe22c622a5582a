#pragma once

// A small file system of the tests' own, for the disk that really fills up
// and the one that is mounted read-only: a tmpfs only root may mount. Only
// the tests use this; a test skips when it cannot be made.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A tmpfs of a few hundred kilobytes, mounted for one test: a disk that
// really fills up, for root as for anyone.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& at, std::size_t bytes) : at_(at) {
        std::filesystem::create_directory(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

    // Fills the file system up to the last spare bytes.
    void fillLeaving(std::size_t spare) const {
        const std::filesystem::path filler = at_ / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        off_t size = 0;
        for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(::ftruncate(fd, std::max<off_t>(0, size - static_cast<off_t>(spare))), 0);
        ::close(fd);
    }
    void empty() const { std::filesystem::remove(at_ / "filler"); }

    // Makes what the file system holds unchangeable; false when it cannot.
    bool makeReadOnly() const {
        return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    std::string error_;
};
