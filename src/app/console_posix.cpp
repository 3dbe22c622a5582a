/*
 * Sends the text as UTF-8 bytes to the C library's standard streams.
 */
#include "console.h"

#include <QByteArray>

#include <cstdio>

bool writeToConsole(ConsoleStream stream, const QString& text) {
    std::FILE* out = stream == ConsoleStream::Output ? stdout : stderr;
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out) ==
                         static_cast<std::size_t>(bytes.size());
    // A full disk may show only at the flush.
    return std::fflush(out) == 0 && written;
}
