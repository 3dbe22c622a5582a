/*
 * Creates the shared state on first call, its working folder taken from the process's current
 * directory, and normalizes folder paths.
 */
#include "app_state.h"

#include <QDir>
#include <QFileInfo>

AppState& appState() {
    static AppState state = [] {
        AppState initial;
        initial.workingFolder = folderText(QDir::currentPath());
        return initial;
    }();
    return state;
}

QString folderText(const QString& path) {
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QDir::toNativeSeparators(clean);
}
