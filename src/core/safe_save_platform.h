#pragma once

// The careful save is one algorithm (safe_save.cpp: which checks come in
// which order, what is refused and why, when the text goes in place) over a
// few steps that each system takes its own way (safe_save_posix.cpp,
// safe_save_windows.cpp). Also the reasons a save gives, which the reading
// of a player's files shares.

#include <cstddef>
#include <cstdint>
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

// What stopped a step, in the terms the algorithm judges: each system sorts
// its own errors into these, and the algorithm alone turns them into the
// reason the user reads.
enum class Fault {
    None,
    NameTaken,     // a file of the temporary file's name is there already
    Denied,        // no right to it, or a folder closed to new files
    ReadOnlyDisk,
    NoSpace,       // the disk, or the user's share of it, is full
    TooLarge,      // past the size a file may have
    Busy,          // another program holds the file
    Changed,       // no longer the file that was checked
    IsFolder,
    LinkLoop,
    ForeignLink,   // a link the system itself would not follow
    DanglingLink,  // a link to a missing file in another folder
    Other,
};

// The file a save is about to replace, as its step found it.
struct Target {
    bool exists = false;
    bool folder = false;
    bool regular = true;              // a file on disk, not a device or a pipe
    Fault writable = Fault::None;     // why the user may not write it, if so
    bool openElsewhere = false;       // another program keeps it open, and lets others write it
    std::uint64_t links = 1;          // its hard links
    std::uint64_t sizeOnDisk = 0;     // the space it takes, 0 where unknown
};

// The calls of one save that differ between systems, in the order the
// algorithm makes them. None throws; each tells what stopped it, and what
// follows is the algorithm's choice. The steps keep what they opened (the
// folder, the target, the temporary file) until the object goes.
class SaveSteps {
public:
    virtual ~SaveSteps() = default;

    // Follows the links of path, as far as the system lets them be followed,
    // to the file the save replaces, and holds on to its folder.
    virtual Fault resolve(const std::filesystem::path& path) = 0;
    // What the save must know of the file resolved, if one is there; where
    // opening it is the one sure test of the right to write it, the step
    // keeps it open for writing in place.
    virtual Target inspect() = 0;
    // The folder the temporary file is made in, as a test's hook sees it.
    virtual std::filesystem::path folder() const = 0;
    // Removes what killed saves left in the folder, never a live save's file.
    virtual void removeLeftovers() = 0;

    // Makes the temporary file name in the folder, new, held so that no
    // other save takes it for a leftover; replacing tells whether a file is
    // there to be replaced.
    virtual Fault createTemporary(const std::string& name, bool replacing) = 0;
    // Gives the temporary file what of the replaced one must be its own
    // before it takes the name (on POSIX its owner, group and mode); false
    // when that cannot be done.
    virtual bool carryOverBeforeReplace() = 0;
    virtual Fault writeTemporary(std::string_view bytes) = 0;
    // Hands the bytes of the temporary file in [from, to) on to the disk
    // while the rest is made; it may do nothing.
    virtual void writeBehind(std::uint64_t from, std::uint64_t to) = 0;
    virtual Fault flushTemporary() = 0;
    // Up to size bytes of the temporary file from at; 0 when none can be read.
    virtual std::size_t readTemporary(std::uint64_t at, char* into, std::size_t size) = 0;
    // Puts the temporary file in the target's place; once done, the file is
    // no longer a temporary one to remove.
    virtual Fault replaceTarget() = 0;
    // What is left to do once the new file has the name: on POSIX the
    // folder is flushed, on Windows the marks of the old file are set.
    virtual void afterReplace() = 0;
    // Closes and removes the temporary file, if there is one still.
    virtual void removeTemporary() = 0;

    // Writing the target in place: opened, the space for size bytes taken
    // before the first byte is overwritten, written, cut to size and flushed.
    virtual Fault openInPlace() = 0;
    virtual Fault reserveInPlace(std::uint64_t size) = 0;
    virtual bool writeInPlace(std::uint64_t at, std::string_view bytes) = 0;
    virtual bool finishInPlace(std::uint64_t size) = 0;
};

std::unique_ptr<SaveSteps> stepsOfThisSystem();

}  // namespace kl::safe_save
