// Opening a log where Windows differs: paths past 260 characters, device
// names, and a game that goes on with its log while it is read.
#ifdef _WIN32

#include "../long_paths_windows.h"
#include "../temp_folder.h"

#include "catch_log.h"
#include "errors.h"
#include "file_io.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

using namespace kl;

namespace {

const std::string kLog = "Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\nЁрш:15:Мотыль\r\n";

std::string readAll(LogSource source) {
    std::string bytes;
    char buffer[4096];
    for (std::size_t got; (got = source.read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    return bytes;
}

}  // namespace

TEST(LogSourcesWindows, ALogInACyrillicFolderPastTheLengthLimitOpens) {
    const DeepCyrillicFolder deep;
    ASSERT_TRUE(deep.made());
    ASSERT_TRUE(deep.write("Fishlog.txt", kLog));
    for (const auto accept : {LogSource::Accept::RegularFiles, LogSource::Accept::FilesAndStreams}) {
        LogSource source = LogSource::open(utf8Path(deep.path("Fishlog.txt")), accept);
        EXPECT_EQ(source.size(), kLog.size());
        EXPECT_EQ(readAll(std::move(source)), kLog);
    }
    CatchStore store;
    CatchTally tally;
    loadCatchLog(utf8Path(deep.path("Fishlog.txt")), store, tally, LogSource::Accept::RegularFiles);
    EXPECT_EQ(store.rowCount(), 2u);
}

TEST(LogSourcesWindows, DevicesAndFoldersAreRefused) {
    TempFolder folder;
    const std::vector<std::string> names = {"NUL", "nul", "CON", "\\\\.\\NUL", "COM1", folder.path(),
                                            folder.path("нет.txt")};
    for (const auto accept : {LogSource::Accept::RegularFiles, LogSource::Accept::FilesAndStreams}) {
        for (const std::string& name : names) {
            EXPECT_THROW(LogSource::open(utf8Path(name), accept), CannotOpenFile) << name;
        }
    }
}

// A named pipe is Windows' FIFO: read to its end when the user names it,
// never taken where only regular files are.
TEST(LogSourcesWindows, ANamedPipeIsReadToItsEndWhenStreamsAreTaken) {
    const std::wstring name = L"\\\\.\\pipe\\klevora-log-" + std::to_wstring(GetCurrentProcessId());
    EXPECT_THROW(LogSource::open(name, LogSource::Accept::RegularFiles), CannotOpenFile);
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    std::thread writer([&] {
        // Sent in two parts once the reader is there, then closed.
        if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
            DWORD written = 0;
            WriteFile(pipe, kLog.data(), 10, &written, nullptr);
            WriteFile(pipe, kLog.data() + 10, static_cast<DWORD>(kLog.size() - 10), &written, nullptr);
            FlushFileBuffers(pipe);
        }
        CloseHandle(pipe);
    });
    std::string read;
    try {
        LogSource source = LogSource::open(name, LogSource::Accept::FilesAndStreams);
        EXPECT_EQ(source.size(), 0u);  // a stream gives no size
        read = readAll(std::move(source));
    } catch (const CannotOpenFile&) {
        read = "(refused)";
        // Lets the writer's wait end.
        CloseHandle(CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    writer.join();
    EXPECT_EQ(read, kLog);
}

// The game appends to its log, and may delete it, while a load reads it;
// the reader's handle must not stand in its way.
TEST(LogSourcesWindows, TheGameMayWriteOrDeleteTheLogWhileItIsRead) {
    TempFolder folder;
    const std::string path = folder.write("Fishlog.txt", kLog);
    const std::wstring wide = utf8Path(path).native();
    LogSource source = LogSource::open(utf8Path(path), LogSource::Accept::RegularFiles);
    HANDLE writer = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_TRUE(DeleteFileW(wide.c_str())) << GetLastError();
    EXPECT_EQ(readAll(std::move(source)), kLog);
}

#endif  // _WIN32
