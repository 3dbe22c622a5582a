#pragma once

// Refusals can only be tested by someone who can be refused. The tests run
// as root in CI, whom no permission stops, so such a case runs in a child
// process that has dropped to the user "nobody"; run as anyone else, it runs
// here, as that user. There is no silent fallback: a child that cannot drop
// its rights reports that as its result, and the test fails on it.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

inline bool runningAsRoot() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

#ifndef _WIN32

struct NobodyIds {
    uid_t uid;
    gid_t gid;
};

inline NobodyIds nobodyIds() {
    if (const passwd* entry = ::getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
    return {65534, 65534};
}

// Gives a file or folder to nobody when running as root, so that the case
// run as nobody owns it, as a user owns their own files. Anyone else owns
// their files already.
inline void giveToNobody(const std::filesystem::path& path) {
    if (!runningAsRoot()) return;
    const auto ids = nobodyIds();
    if (::lchown(path.c_str(), ids.uid, ids.gid) != 0) throw std::runtime_error("cannot give to nobody: " + path.string());
}

// Drops this process's rights to nobody's; false when that failed.
inline bool dropToNobody() {
    const auto ids = nobodyIds();
    return ::setgroups(0, nullptr) == 0 && ::setgid(ids.gid) == 0 && ::setuid(ids.uid) == 0 && ::geteuid() == ids.uid &&
           ::setuid(0) != 0;
}

// Runs action as an unprivileged user and returns the text it returned (an
// exception's message prefixed by "exception: ").
inline std::string asUnprivileged(const std::function<std::string()>& action) {
    auto run = [&]() -> std::string {
        try {
            return action();
        } catch (const std::exception& e) {
            return std::string("exception: ") + e.what();
        }
    };
    if (!runningAsRoot()) return run();

    int channel[2];
    if (::pipe(channel) != 0) return "!pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "!fork failed";
    if (child == 0) {
        ::close(channel[0]);
        const std::string result = dropToNobody() ? run() : "!could not drop to nobody";
        std::size_t done = 0;
        while (done < result.size()) {
            const ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
            if (n <= 0) ::_exit(2);
            done += static_cast<std::size_t>(n);
        }
        // No destructors, no exit handlers: they belong to the parent.
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "!child failed: " + result;
    return result;
}

#endif
