#pragma once

#include <QString>

// The state shared by the windows for the whole run. Nothing of it is kept
// between runs.
struct AppState {
    // The working folder. Accepting a file in the open or save dialog moves
    // it to that file's folder; the process's own directory is left alone.
    QString workingFolder;
    // The working folder when the main window was built: notes and
    // workbooks live under it.
    QString startFolder;
    // The working folder at the end of the last open attempt that reached
    // its end; empty before.
    QString loadFolder;
    QString playerName;
    int loadRow = 0;
    int selectionRow = 0;
};

// The one instance, created before the main window.
AppState& appState();

// A folder path in the program's form: absolute, native separators, no
// trailing separator except for a root.
QString folderText(const QString& path);
