/*
 * Converts between QString and filesystem paths through UTF-8; the char8_t strings make
 * std::filesystem read the bytes as UTF-8.
 */
#include "text.h"

namespace kl::qt {

std::filesystem::path toPath(const QString& text) {
    const std::string utf8 = toUtf8(text);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

QString fromPath(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kl::qt
