#include "player_files.h"

#include "errors.h"
#include "file_io.h"
#include "safe_save_platform.h"

#include <system_error>

namespace kl {

// Links on Windows are reparse points a user makes in their own profile;
// there is no shared folder whose links the system refuses, so none is here.
std::optional<std::string> readPlayerFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    try {
        return readWholeFile(path);
    } catch (const CannotOpenFile&) {
        throw PlayerFileRefused("нет доступа к файлу или папке");
    }
}

void makePlayerFolder(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return;
    std::filesystem::create_directory(path, ec);
    if (std::filesystem::is_directory(path, ec)) return;
    throw PlayerFileRefused(std::filesystem::exists(path, ec) ? "на этом месте не папка" : safe_save::kFolderClosed);
}

}  // namespace kl
