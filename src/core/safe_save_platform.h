#pragma once

// What the careful save shares between its POSIX and its Windows half: the
// reasons it gives, its report, and the names of its temporary files.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kl::safe_save {

inline constexpr const char* kNoWriteRight = "нет прав на запись в этот файл";
inline constexpr const char* kInUse = "файл занят другой программой";
inline constexpr const char* kFolderClosed = "нет доступа к папке или недопустимое имя";
inline constexpr const char* kWriteFailed = "ошибка записи";
inline constexpr const char* kNoSpace = "недостаточно места на диске";
inline constexpr const char* kReadOnlyDisk = "диск доступен только для чтения";
inline constexpr const char* kReplaceFailed = "не удалось заменить прежний файл";
inline constexpr const char* kIsFolder = "на этом месте папка";
inline constexpr const char* kNotAFile = "на этом месте не обычный файл";
inline constexpr const char* kLinkLoop = "слишком много символических ссылок";
inline constexpr const char* kForeignLink = "ссылку в общей папке оставил другой пользователь";
inline constexpr const char* kDanglingLink = "ссылка ведет к несуществующему файлу в другой папке";
inline constexpr const char* kTooLarge = "файл больше допустимого размера";
inline constexpr const char* kCannotReserve =
    "место на диске не удается занять заранее, а без этого запись на месте может испортить файл";
inline constexpr const char* kWrittenInPart = "ошибка записи, файл записан лишь частично";

// The most links one save follows: the system's own limit for one lookup.
inline constexpr int kMaxLinks = 40;

// The first part written before the hook runs, and the piece size after.
inline constexpr std::size_t kWritePiece = std::size_t{1} << 20;

[[noreturn]] void failSave(const std::filesystem::path& path, const char* reason);

// A fresh random name ".klevora-save-XXXXXXXX.tmp" (X a lower-case Latin
// letter or a digit), and whether a name has exactly that shape: only such
// files are ever taken for a save's leftovers.
std::string temporaryName();
bool isTemporaryName(std::string_view name);

std::filesystem::path folderOf(const std::filesystem::path& target);

// Runs the hook tests set, if any.
void temporaryFileWritten(const std::filesystem::path& temporary);

// One save under way, behind SaveWriter: write() hands bytes over as they
// come, commit() replaces the target, and the destructor of a save not
// committed (or failed) removes what it made. Every failure throws through
// failSave.
class PlatformSave {
public:
    virtual ~PlatformSave() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual void commit() = 0;
};

std::unique_ptr<PlatformSave> beginSaveOnThisSystem(const std::filesystem::path& path);

}  // namespace kl::safe_save
