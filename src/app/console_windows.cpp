#include "console.h"

#include <QByteArray>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// A console shows the text as UTF-16, whatever its code page; a file or a
// pipe gets UTF-8, as the program's other texts are written.
bool writeTo(HANDLE handle, const QString& text) {
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        const auto length = static_cast<DWORD>(text.size());
        return WriteConsoleW(handle, text.utf16(), length, &written, nullptr) && written == length;
    }
    const QByteArray bytes = text.toUtf8();
    const auto length = static_cast<DWORD>(bytes.size());
    return WriteFile(handle, bytes.constData(), length, &written, nullptr) && written == length;
}

}  // namespace

bool writeToConsole(ConsoleStream stream, const QString& text) {
    const DWORD which = stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    // Redirected to a file or a pipe, the handle is there already.
    const HANDLE given = GetStdHandle(which);
    if (given && given != INVALID_HANDLE_VALUE) return writeTo(given, text);
    // Started from a console, the program may write to it; the prompt may
    // already stand there, as after any program that does not hold it.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return false;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    // The console moves to a line of its own below the prompt.
    QString shown = text;
    shown.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const bool written = writeTo(console, QStringLiteral("\r\n") + shown);
    CloseHandle(console);
    return written;
}
