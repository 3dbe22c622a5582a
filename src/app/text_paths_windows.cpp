/*
 * Converts between QString and filesystem paths through wide strings, UTF-16 on Windows.
 */
#include "text.h"

namespace kl::qt {

std::filesystem::path toPath(const QString& text) { return std::filesystem::path(text.toStdWString()); }

QString fromPath(const std::filesystem::path& path) { return QString::fromStdWString(path.wstring()); }

}  // namespace kl::qt
