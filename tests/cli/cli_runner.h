#pragma once

// Runs the built fishlog as a user would, from a shell, and captures what it
// prints. Only the tests use this, on the machines the tests run on.

#include "../temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

#ifdef _WIN32

#include "platform_windows.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <thread>

// One argument quoted so that the C runtime's wmain gets it back unchanged:
// backslashes count only before a double quote.
inline std::wstring windowsQuote(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The program's path as the build knows it; under Wine a build made on Linux
// names it by its Unix path, which Wine shows as drive Z:.
inline std::wstring fishlogExe() {
    std::wstring exe = kl::wideFromUtf8(FISHLOG_EXE);
    if (exe.starts_with(L"/")) {
        for (wchar_t& c : exe) {
            if (c == L'/') c = L'\\';
        }
        exe = L"Z:" + exe;
    }
    return exe;
}

inline HANDLE inheritableFile(const std::filesystem::path& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs fishlog.exe directly, as a Windows user's script would, with its
// output in files and standard input from the given handle.
inline CliResult runFishlogWithStdin(const std::vector<std::string>& args, HANDLE input, const std::string& workDir) {
    const TempFolder capture("fishlog-out");
    const auto out = capture / "out";
    const auto err = capture / "err";
    const std::wstring exe = fishlogExe();
    std::wstring commandLine = windowsQuote(exe);
    for (const auto& arg : args) commandLine += L" " + windowsQuote(kl::wideFromUtf8(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = inheritableFile(out, true);
    startup.hStdError = inheritableFile(err, true);
    PROCESS_INFORMATION process{};
    const std::wstring folder = kl::wideFromUtf8(workDir);
    CliResult result;
    // Wine now and then fails to start a process while others start; that is
    // no outcome of fishlog's, so a launch is tried again, and one that never
    // comes about says why instead of passing for an empty run.
    bool started = false;
    DWORD launchError = 0;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 folder.empty() ? nullptr : folder.c_str(), &startup, &process) != 0;
        if (!started) launchError = GetLastError();
    }
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    result.out = readBytes(out);
    result.err = readBytes(err);
    if (!started) result.err = "fishlog.exe did not start: error " + std::to_string(launchError) + "\n";
    return result;
}

// Runs fishlog.exe with no console input.
// Unprivileged runs need a POSIX system; Windows tests make no such run.
inline CliResult runFishlog(const std::vector<std::string>& args, const std::string& workDir = "",
                            bool /*unprivileged*/ = false) {
    const HANDLE input = inheritableFile(L"NUL", false);
    CliResult result = runFishlogWithStdin(args, input, workDir);
    CloseHandle(input);
    return result;
}

// Standard input the way a log reaches it: through a pipe (as from
// "type Fishlog.txt | fishlog summary -") or redirected from a file.
enum class InputWay { Pipe, File };

inline CliResult runFishlogWithInput(const std::vector<std::string>& args, const std::string& input, InputWay way) {
    if (way == InputWay::File) {
        const TempFolder folder("fishlog-in");
        const auto file = folder / "input";
        std::ofstream(file, std::ios::binary) << input;
        const HANDLE handle = inheritableFile(file, false);
        CliResult result = runFishlogWithStdin(args, handle, "");
        CloseHandle(handle);
        return result;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
    // Only the read end goes to fishlog: its input ends when this side closes.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    std::thread writer([writeEnd, &input] {
        std::string_view rest = input;
        DWORD written = 0;
        while (!rest.empty() &&
               WriteFile(writeEnd, rest.data(), static_cast<DWORD>(std::min<std::size_t>(rest.size(), 65536)),
                         &written, nullptr)) {
            rest.remove_prefix(written);
        }
        CloseHandle(writeEnd);
    });
    CliResult result = runFishlogWithStdin(args, readEnd, "");
    CloseHandle(readEnd);
    writer.join();
    return result;
}

#else

#include <sys/wait.h>

// Runs the program exe; unprivileged, as "nobody" when the tests run as root.
// nobody must be able to reach the program and the folder it runs in, and a
// build folder need not be open to nobody (one under /root is not): such a
// run gets a copy of the program, mode 755, in a temporary folder of its
// own, and runs there unless told another folder.
inline CliResult runProgram(const std::string& exe, const std::vector<std::string>& args,
                            const std::string& workDir = "", bool unprivileged = false) {
    // A capture folder per run: ctest runs test processes side by side.
    const TempFolder capture("fishlog-out");
    const std::string out = capture.path("out");
    const std::string err = capture.path("err");
    std::string program = exe;
    std::string folder = workDir;
    if (unprivileged) {
        namespace fs = std::filesystem;
        const fs::path copy = capture / fs::path(exe).filename().string();
        fs::copy_file(exe, copy);
        fs::permissions(capture.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        program = copy.string();
        if (folder.empty()) folder = capture.path();
    }
    std::string command;
    if (!folder.empty()) command += "cd " + shellQuote(folder) + " && ";
    if (unprivileged) command += shellQuote(RUN_AS_NOBODY_EXE) + " ";
    command += shellQuote(program);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    command += " </dev/null >" + shellQuote(out) + " 2>" + shellQuote(err);
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(out);
    result.err = readBytes(err);
    return result;
}

// Runs the built fishlog; unprivileged, a copy of it as nobody (see runProgram).
inline CliResult runFishlog(const std::vector<std::string>& args, const std::string& workDir = "",
                            bool unprivileged = false) {
    return runProgram(FISHLOG_EXE, args, workDir, unprivileged);
}

// Standard input the way a log reaches it: through a pipe (as from
// "cat Fishlog.txt | fishlog summary -") or redirected from a file.
enum class InputWay { Pipe, File };

inline CliResult runFishlogWithInput(const std::vector<std::string>& args, const std::string& input, InputWay way) {
    const TempFolder capture("fishlog-in");
    const std::string file = capture.write("input", input);
    std::string command = way == InputWay::Pipe ? "cat " + shellQuote(file) + " | " : std::string();
    command += shellQuote(FISHLOG_EXE);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    if (way == InputWay::File) command += " <" + shellQuote(file);
    command += " >" + shellQuote(capture.path("out")) + " 2>" + shellQuote(capture.path("err"));
    const int status = std::system(("bash -c " + shellQuote(command)).c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(capture.path("out"));
    result.err = readBytes(capture.path("err"));
    return result;
}

#endif

inline CliResult runFishlog(std::initializer_list<std::string> args, const std::string& workDir = "",
                            bool unprivileged = false) {
    return runFishlog(std::vector<std::string>(args), workDir, unprivileged);
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
