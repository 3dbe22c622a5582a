#pragma once

// What fishlog prints comes partly from outside: a log's fields in its
// messages, the names of files and folders in find's paths. Such text may
// hold bytes that a terminal takes as commands (ESC starts a sequence that
// can retitle the window or clear the screen) or that a script takes as the
// end of a line. They never leave the tool raw.

#include <string>
#include <string_view>

namespace fishlog {

// The text with every byte that is not part of a printable UTF-8 character
// written as a backslash and three octal digits, as printf's %b reads them
// back: the controls 0-31 and 127 (ESC is \033, a line end \012), both bytes
// of a control character 128-159, and every byte that is no part of a valid
// UTF-8 character. Any other text, Cyrillic included, stays as it is.
std::string printableText(std::string_view text);

// A path as find prints it: printableText, and on POSIX systems also the
// backslash itself as \134, so that a line can always be turned back into
// the path it stands for. Windows names can hold no control byte, and the
// backslash is their separator: it stays.
std::string printablePath(std::string_view path);

}  // namespace fishlog
