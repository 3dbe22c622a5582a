#pragma once

#include <QString>
#include <QStringList>

// The catch log named on the command line (`klevora-stats PATH`), as an
// absolute path written with the system's own separators, a relative one
// taken from the working folder; an empty text when none is named. The
// toolkit's own options are gone by then.
QString logFileFromArguments(const QStringList& arguments, const QString& workingFolder);
