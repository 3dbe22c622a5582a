#include "file_io.h"
#include "text.h"

namespace kl::qt {

// The core's own spelling, UTF-8; toQ keeps a leading U+FEFF, which a file
// name may well begin with, where QString::fromUtf8 would drop it.
std::filesystem::path toPath(const QString& text) { return utf8ToPath(toUtf8(text)); }

QString fromPath(const std::filesystem::path& path) { return toQ(pathToUtf8(path)); }

}  // namespace kl::qt
