#include "text.h"

namespace kl::qt {

// UTF-16 either side, letter for letter: a file name may hold an unpaired
// surrogate, which no UTF-8 text can.
std::filesystem::path toPath(const QString& text) { return std::filesystem::path(text.toStdWString()); }

// Not through QString::fromStdWString, which drops a leading U+FEFF, a
// letter a file name may well begin with.
QString fromPath(const std::filesystem::path& path) {
    const std::wstring& name = path.native();
    return QString(reinterpret_cast<const QChar*>(name.data()), static_cast<qsizetype>(name.size()));
}

}  // namespace kl::qt
