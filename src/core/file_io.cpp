#include "file_io.h"

#include "errors.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>

namespace kl {

std::string pathToUtf8(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path utf8ToPath(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

FileBytes readWholeFileBytes(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw CannotOpenFile();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CannotOpenFile();
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) throw CannotOpenFile();
    FileBytes bytes{makeLargeBytes(static_cast<std::size_t>(size)), static_cast<std::size_t>(size)};
    in.seekg(0, std::ios::beg);
    if (size > 0 && !in.read(bytes.data.get(), size)) throw CannotOpenFile();
    return bytes;
}

bool isFolderSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

char folderSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string readWholeFile(const std::filesystem::path& path) {
    return std::string(readWholeFileBytes(path).view());
}

namespace {

std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    auto name = target.filename();
    name += ".tmp-" + std::to_string(stamp) + "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

[[noreturn]] void failWrite(const std::filesystem::path& path, const std::string& reason) {
    throw FileError("Не удается записать файл " + pathToUtf8(path) + ": " + reason);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const auto temporary = temporaryBeside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) failWrite(path, "нет доступа к папке или недопустимое имя");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            failWrite(path, "ошибка записи");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        failWrite(path, "не удалось заменить прежний файл");
    }
}

}  // namespace kl
