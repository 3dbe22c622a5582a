#include "command_line.h"

#include <QDir>

QString logFileFromArguments(const QStringList& arguments, const QString& workingFolder) {
    // arguments[0] is the program; "--" lets a log whose name starts with a
    // dash be named all the same.
    qsizetype at = 1;
    if (at < arguments.size() && arguments[at] == QStringLiteral("--")) ++at;
    if (at >= arguments.size() || arguments[at].isEmpty()) return {};
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(arguments[at])));
}
