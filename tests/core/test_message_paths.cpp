// A path named in a message is written as the player's system writes it,
// whichever separators the path was given with: a Qt dialog hands out
// "C:/Users/…" on Windows too.

#include "../temp_folder.h"

#include "errors.h"
#include "file_io.h"
#include "notes_store.h"
#include "safe_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string genericText(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// The path as a Qt dialog gives it: "/" between the folders.
fs::path asDialogGivesIt(const fs::path& path) { return kl::utf8ToPath(genericText(path)); }

std::string errorOf(void (*action)(const fs::path&), const fs::path& path) {
    try {
        action(path);
    } catch (const kl::FileError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(MessagePaths, SeparatorsAreTheSystems) {
    struct Case {
        const char* given;
        const char* shown;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"C:/users/Игрок/Мои документы/Щука.txt", "C:\\users\\Игрок\\Мои документы\\Щука.txt"},
        {"C:\\users/Игрок\\Щука.txt", "C:\\users\\Игрок\\Щука.txt"},
        {"//server/share/Fishlog.txt", "\\\\server\\share\\Fishlog.txt"},
        {"Рыбак/Fishlog.txt", "Рыбак\\Fishlog.txt"},
        {"C:", "C:"},
#else
        {"/home/игрок/Щука.txt", "/home/игрок/Щука.txt"},
        // A backslash is a letter of a name here, not a separator.
        {"/home/игрок/a\\b.txt", "/home/игрок/a\\b.txt"},
        {"Рыбак/Fishlog.txt", "Рыбак/Fishlog.txt"},
#endif
        {"Fishlog.txt", "Fishlog.txt"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kl::pathForMessage(kl::utf8ToPath(c.given)), c.shown) << c.given;
    }
}

TEST(MessagePaths, AFailedSaveNamesTheFileInTheSystemsForm) {
    const TempFolder folder;
    const fs::path target = folder / "Нет такой папки" / "Выборка.txt";
    const std::string message = errorOf([](const fs::path& p) { kl::saveFile(p, "Щука:700\r\n"); },
                                        asDialogGivesIt(target));
    const std::string expected = "Не удается записать файл " + native(genericText(target)) + ": ";
    EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
}

TEST(MessagePaths, ANotesFolderThatCannotBeMadeIsNamedInTheSystemsForm) {
    const TempFolder folder;
    const fs::path start = asDialogGivesIt(folder.root());
    // A plain file already holds the notes folder's name.
    std::ofstream(kl::notesFolder(start), std::ios::binary) << "чужой файл";
    const std::string message =
        errorOf([](const fs::path& p) { kl::saveNote(p, "заметка"); }, kl::notePath(start, "Щука"));
    EXPECT_EQ(message,
              "Не удается создать папку " + native(genericText(kl::notesFolder(start))) + ": на этом месте не папка");
}
