#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace bench {

// A benchmark opens logs in the real window, which remembers them: the
// program's settings go to a folder of the run's own, so that the user's
// recent logs and window places stay as they were.
inline void keepSettingsApart() {
    static QTemporaryDir folder;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder.path());
}

}  // namespace bench
