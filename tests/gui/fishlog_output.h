#pragma once

// The command-line tool run from a window test, whose output the window's
// tables are held against.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What fishlog prints to standard output for args.
inline QString fishlogOutput(const std::vector<std::string>& args) {
    QString exe = QString::fromUtf8(FISHLOG_EXE);
#ifdef _WIN32
    // Under Wine a program built on Linux is named by its Unix path, drive Z: there.
    if (exe.startsWith(QChar('/'))) exe = QStringLiteral("Z:") + exe;
#endif
    QStringList arguments;
    for (const std::string& arg : args) arguments << QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size()));
    QProcess fishlog;
    fishlog.start(exe, arguments);
    EXPECT_TRUE(fishlog.waitForFinished(60000));
    EXPECT_EQ(fishlog.exitCode(), 0) << fishlog.readAllStandardError().toStdString();
    return QString::fromUtf8(fishlog.readAllStandardOutput());
}
