#pragma once

#include <QString>

// What a run that only answers its command line prints, where a console
// program's output would go.
enum class ConsoleStream { Output, Error };

// Writes text there; false when the program has nowhere to write it: a
// Windows program with a window of its own gets no console, and takes its
// parent's, the one it was started from, when there is one.
bool writeToConsole(ConsoleStream stream, const QString& text);
