#include "../as_nobody.h"
#include "../temp_folder.h"
#ifndef _WIN32
#include "../small_file_system.h"
#endif

#include "errors.h"
#include "file_io.h"
#include "notes_store.h"
#include "reference_lists.h"
#include "text_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace kl;
namespace fs = std::filesystem;

namespace {

// A fresh start folder per test, removed afterwards.
class NotesStoreTest : public testing::Test {
protected:
    static std::string bytesOf(const fs::path& path) { return readWholeFile(path); }

    static void writeBytes(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << pathToUtf8(path);
    }

    std::vector<std::string> namesInNotesFolder() const { return namesInNotesFolder(start_); }
    static std::vector<std::string> namesInNotesFolder(const fs::path& start) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(notesFolder(start))) {
            names.push_back(pathToUtf8(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const TempFolder folder_{"klevora-notes"};
    const fs::path start_ = folder_.root();
};

bool isSpecies(std::string_view name) { return speciesIndex(name) >= 0; }

}  // namespace

TEST_F(NotesStoreTest, FileIsNamedAfterTheEntryExactly) {
    struct Case {
        std::string species;
        std::string fileName;
    };
    const Case cases[] = {
        {"Атлантический Осетр ", "Атлантический Осетр .txt"},  // trailing blank kept
        {"Сиб.голец-усач", "Сиб.голец-усач.txt"},              // inner point is no extension
        {"Щука", "Щука.txt"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(isSpecies(c.species)) << c.species;
        const auto path = notePath(start_, c.species);
        EXPECT_EQ(pathToUtf8(path.filename()), c.fileName);
        EXPECT_EQ(path.parent_path(), start_ / utf8ToPath("Заметки по рыбам"));
    }
}

TEST_F(NotesStoreTest, FirstSaveCreatesFolderAndStoresWindows1251WithCrLf) {
    const auto path = notePath(start_, "Щука");
    ASSERT_FALSE(fs::exists(notesFolder(start_)));

    saveNote(path, "Щука берёт\nна живца\nутром");

    ASSERT_TRUE(fs::is_directory(notesFolder(start_)));
    // Щ=D9 у=F3 к=EA а=E0, ё=B8; three lines joined by CR LF, none after the last.
    const std::string expected =
        "\xD9\xF3\xEA\xE0 \xE1\xE5\xF0\xB8\xF2\r\n"
        "\xED\xE0 \xE6\xE8\xE2\xF6\xE0\r\n"
        "\xF3\xF2\xF0\xEE\xEC";
    EXPECT_EQ(bytesOf(path), expected);
    EXPECT_EQ(loadNote(path), "Щука берёт\r\nна живца\r\nутром");
}

TEST_F(NotesStoreTest, SavedLineBreaksBecomeCrLfAndTrailingOneIsKept) {
    struct Case {
        std::string typed;
        std::string onDisk;
    };
    const Case cases[] = {
        {"a\nb\nc", "a\r\nb\r\nc"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\n", "a\r\n"},      // the user typed a break after the last line
        {"\n\n", "\r\n\r\n"},  // empty lines survive
        {"", ""},
    };
    const auto path = notePath(start_, "Лещ");
    for (const auto& c : cases) {
        saveNote(path, c.typed);
        EXPECT_EQ(bytesOf(path), c.onDisk) << testing::PrintToString(c.typed);
    }
}

TEST_F(NotesStoreTest, SecondSaveOverwritesAndEmptySaveLeavesEmptyFile) {
    const auto path = notePath(start_, "Окунь");
    saveNote(path, "длинная заметка\nв две строки");
    saveNote(path, "коротко");
    EXPECT_EQ(loadNote(path), "коротко");

    saveNote(path, "");
    ASSERT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(loadNote(path), "");
    // Nothing but the note itself is left in the folder.
    EXPECT_EQ(namesInNotesFolder(), std::vector<std::string>{"Окунь.txt"});
}

TEST_F(NotesStoreTest, NotesEditedElsewhereLoadWithCrLfBreaks) {
    struct Case {
        std::string onDisk;
        std::string loaded;
    };
    const Case cases[] = {
        {"one\ntwo\nthree", "one\r\ntwo\r\nthree"},  // LF only
        {"one\rtwo", "one\r\ntwo"},                  // lone CR
        {"one\r\ntwo", "one\r\ntwo"},                // already CR LF
        {"one\n\rtwo", "one\r\n\r\ntwo"},            // LF then CR is two breaks
        {"one\r\r\ntwo", "one\r\n\r\ntwo"},
        {"end\n", "end\r\n"},
        {"\xC5\xF1\xF2\xFC", "Есть"},                  // Windows-1251, no byte-order mark expected
    };
    fs::create_directory(notesFolder(start_));
    const auto path = notePath(start_, "Карп");
    for (const auto& c : cases) {
        writeBytes(path, c.onDisk);
        EXPECT_EQ(loadNote(path), c.loaded) << testing::PrintToString(c.onDisk);
    }
    // Saving the loaded LF-only note again writes CR LF.
    writeBytes(path, "one\ntwo");
    saveNote(path, loadNote(path));
    EXPECT_EQ(bytesOf(path), "one\r\ntwo");
}

// The editor's form of a note, made in one pass, is the note as loaded
// with each CR LF as LF, for every byte the code page has.
TEST_F(NotesStoreTest, TheEditorsFormIsTheLoadedNoteWithLfBreaks) {
    const auto editorForm = [](const std::string& loaded) {
        std::u16string text;
        for (std::size_t at = 0; at < loaded.size();) {
            if (loaded.compare(at, 2, "\r\n") == 0) {
                text += u'\n';
                at += 2;
                continue;
            }
            char32_t code = 0;
            const std::size_t length = decodeUtf8(loaded, at, code);
            EXPECT_GT(length, 0u);
            text += static_cast<char16_t>(code);
            at += std::max<std::size_t>(length, 1);
        }
        return text;
    };
    std::vector<std::string> notes = {"", "one\ntwo", "one\rtwo", "one\r\ntwo", "one\n\rtwo", "one\r\r\ntwo",
                                      "end\n", "\r", "\xC5\xF1\xF2\xFC\x98"};
    std::mt19937 random(11);
    for (int n = 0; n < 20; ++n) {
        std::string bytes(200, '\0');
        // Every byte value, with line breaks far more often than chance.
        for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? "\r\n"[random() % 2] : random() % 256);
        notes.push_back(bytes);
    }
    fs::create_directory(notesFolder(start_));
    const auto path = notePath(start_, "Карп");
    for (const std::string& bytes : notes) {
        writeBytes(path, bytes);
        EXPECT_EQ(loadNoteForEditing(path), editorForm(loadNote(path))) << testing::PrintToString(bytes);
    }
    EXPECT_EQ(loadNoteForEditing(notePath(start_, "Щука")), u"");
}

TEST_F(NotesStoreTest, MissingFolderOrFileIsAnEmptyNote) {
    EXPECT_EQ(loadNote(notePath(start_, "Щука")), "");
    fs::create_directory(notesFolder(start_));
    EXPECT_EQ(loadNote(notePath(start_, "Щука")), "");
    // Looking does not create anything.
    EXPECT_TRUE(namesInNotesFolder().empty());
}

TEST_F(NotesStoreTest, TrailingBlankSpeciesKeepsItsOwnFile) {
    const std::string sturgeon = "Атлантический Осетр ";
    saveNote(notePath(start_, sturgeon), "на дне");
    EXPECT_TRUE(fs::is_regular_file(notesFolder(start_) / utf8ToPath("Атлантический Осетр .txt")));
    EXPECT_FALSE(fs::exists(notesFolder(start_) / utf8ToPath("Атлантический Осетр.txt")));
    EXPECT_EQ(loadNote(notePath(start_, sturgeon)), "на дне");
    // The species without the blank is another entry with no note of its own.
    EXPECT_EQ(loadNote(notePath(start_, "Атлантический Осетр")), "");
}

TEST_F(NotesStoreTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const auto path = notePath(start_, "Сом");
    saveNote(path, "Сом ✓ 10 кг");
    EXPECT_EQ(bytesOf(path), "\xD1\xEE\xEC ? 10 \xEA\xE3");
}

TEST_F(NotesStoreTest, NotesFolderThatCannotBeCreatedFailsTheSave) {
    // A plain file already holds the folder's name.
    writeBytes(notesFolder(start_), "чужой файл");
    EXPECT_THROW(saveNote(notePath(start_, "Щука"), "заметка"), FileError);
    EXPECT_TRUE(fs::is_regular_file(notesFolder(start_)));
    EXPECT_EQ(bytesOf(notesFolder(start_)), "чужой файл");
}

TEST_F(NotesStoreTest, TargetThatIsAFolderFailsAndLeavesNoTraces) {
    const auto path = notePath(start_, "Щука");
    fs::create_directories(path);
    writeBytes(path / "inside.txt", "keep");
    saveNote(notePath(start_, "Лещ"), "прежняя заметка");

    EXPECT_THROW(saveNote(path, "заметка"), FileError);
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(bytesOf(path / "inside.txt"), "keep");
    EXPECT_EQ(loadNote(notePath(start_, "Лещ")), "прежняя заметка");
    // No temporary file of the failed write is left behind.
    EXPECT_EQ(namesInNotesFolder(), (std::vector<std::string>{"Лещ.txt", "Щука.txt"}));
    // Reading a folder as a note is an error too, not an empty note.
    EXPECT_THROW(loadNote(path), FileError);
}

#ifndef _WIN32
// Refusal by POSIX permissions, met as the user "nobody".
TEST_F(NotesStoreTest, RefusedWriteLeavesTheEarlierNoteWhole) {
    // A note its owner made read-only is refused, never replaced.
    const auto path = notePath(start_, "Щука");
    fs::create_directory(notesFolder(start_));
    writeBytes(path, "earlier\r\nnote");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    giveToNobody(notesFolder(start_));
    giveToNobody(path);

    const std::string outcome = asUnprivileged([&] {
        saveNote(path, "new");
        return std::string("saved");
    });
    EXPECT_EQ(outcome.rfind("exception: Не удается записать файл " + pathToUtf8(path), 0), 0u) << outcome;
    EXPECT_EQ(bytesOf(path), "earlier\r\nnote");
    EXPECT_EQ(namesInNotesFolder(), std::vector<std::string>{"Щука.txt"});
}
#endif

#ifndef _WIN32
// A start folder like /tmp, anyone's to add to: a link another user made
// there, as the notes folder or as a note, must not lead root to root's own
// private note. The link of the folder's owner or of root itself is followed.
TEST_F(NotesStoreTest, LinksAnotherUserPlantedInASharedStartFolderAreNotFollowed) {
    if (!runningAsRoot()) GTEST_SKIP() << "a link owned by another user can only be made by root";
    constexpr const char* kForeign = "ссылку в общей папке оставил другой пользователь";
    struct Case {
        const char* name;
        bool folderIsLink;  // else the note file in a shared notes folder is
        bool byNobody;
    };
    const Case cases[] = {
        {"another user's link as the notes folder", true, true},
        {"another user's link as the note", false, true},
        {"root's own link as the notes folder", true, false},
        {"root's own link as the note", false, false},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = start_ / std::to_string(number++);
        const fs::path shared = dir / "st";
        const fs::path privateNote = dir / "private" / "Щука.txt";
        fs::create_directories(shared);
        fs::create_directories(privateNote.parent_path());
        writeBytes(privateNote, "private note");
        fs::permissions(privateNote.parent_path(), fs::perms::owner_all);
        fs::permissions(privateNote, fs::perms::owner_read | fs::perms::owner_write);
        fs::permissions(shared, static_cast<fs::perms>(01777));
        fs::path link;
        if (c.folderIsLink) {
            link = notesFolder(shared);
            fs::create_directory_symlink("../private", link);
        } else {
            fs::create_directory(notesFolder(shared));
            fs::permissions(notesFolder(shared), static_cast<fs::perms>(01777));
            link = notePath(shared, "Щука");
            fs::create_symlink("../../private/Щука.txt", link);
        }
        if (c.byNobody) giveToNobody(link);

        const fs::path path = notePath(shared, "Щука");
        if (c.byNobody) {
            try {
                loadNote(path);
                ADD_FAILURE() << "the note was read";
            } catch (const FileError& e) {
                EXPECT_EQ(std::string(e.what()), "Не удается прочитать заметку " + pathToUtf8(path) + ": " + kForeign);
            }
            try {
                saveNote(path, "overwritten");
                ADD_FAILURE() << "the note was saved";
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find(kForeign), std::string::npos) << e.what();
            }
            EXPECT_EQ(bytesOf(privateNote), "private note");
        } else {
            EXPECT_EQ(loadNote(path), "private note");
            saveNote(path, "saved");
            EXPECT_EQ(bytesOf(privateNote), "saved");
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(privateNote.parent_path()), {}), 1);
        EXPECT_TRUE(fs::is_symlink(link));
    }
}
#endif

#ifndef _WIN32
// The disk the start folder is on tells why a note cannot be saved: read-only,
// or too full even for a temporary file, where a note that fits the old
// one's place still saves.
TEST_F(NotesStoreTest, ReadOnlyAndFullDisksAreToldApart) {
    SmallFileSystem disk(start_ / "disk", 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.error();
    const fs::path start = start_ / "disk";
    const fs::path pike = notePath(start, "Щука");
    std::string longNote;
    for (int i = 0; i < 5000; ++i) longNote += "строка " + std::to_string(i) + "\r\n";
    saveNote(pike, longNote);

    disk.fillLeaving(0);
    EXPECT_THROW(saveNote(notePath(start, "Лещ"), "новая"), FileError);
    saveNote(pike, "короче");
    EXPECT_EQ(loadNote(pike), "короче");
    disk.empty();
    EXPECT_EQ(namesInNotesFolder(start), std::vector<std::string>{"Щука.txt"});

    const fs::path otherStart = start / "другая";
    fs::create_directory(otherStart);
    if (!disk.makeReadOnly()) GTEST_SKIP() << "the file system cannot be made read-only: " << std::strerror(errno);
    const struct {
        fs::path note;
        std::string message;
    } refused[] = {
        {pike, "Не удается записать файл " + pathToUtf8(pike) + ": диск доступен только для чтения"},
        {notePath(otherStart, "Щука"),
         "Не удается создать папку " + pathToUtf8(notesFolder(otherStart)) + ": диск доступен только для чтения"},
    };
    for (const auto& c : refused) {
        try {
            saveNote(c.note, "новая");
            ADD_FAILURE() << "saved " << c.note;
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_EQ(loadNote(pike), "короче");
}
#endif

TEST_F(NotesStoreTest, NoteWithALongNameSaves) {
    // 250 bytes: room for no long temporary name beside it, yet a valid name.
    const std::string longName(246, 'n');
    const auto path = notesFolder(start_) / (longName + ".txt");
    saveNote(path, "first");
    saveNote(path, "second");
    EXPECT_EQ(loadNote(path), "second");
    EXPECT_EQ(namesInNotesFolder().size(), 1u);
}

TEST(NoteCharacters, ThoseTheCodePageLacksAreNamedOnceInOrder) {
    struct Case {
        std::string text;
        std::u32string lacking;
    };
    const Case cases[] = {
        {"Щука 10 кг № 5 «ок» …", U""},            // all in Windows-1251
        {"café ✓ €日本", U"é✓日本"},                 // € is in the code page
        {"✓✓ a ✓ 日 ✓", U"✓日"},                     // each named once
        {"\xFF bad ✓", U"✓"},                       // invalid bytes are not characters
        {"\xEF\xBF\xBD", U"\uFFFD"},                  // the replacement mark has no byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charactersCp1251Lacks(c.text), c.lacking) << c.text;
        // What is named is exactly what would become "?".
        if (isValidUtf8(c.text)) {
            const auto stored = utf8ToCp1251(c.text);
            ASSERT_TRUE(stored.has_value());
            const auto questionMarks = std::count(stored->begin(), stored->end(), '?');
            EXPECT_EQ(questionMarks == 0, c.lacking.empty()) << c.text;
        }
    }
}

TEST_F(NotesStoreTest, EveryListedSpeciesCanKeepANote) {
    // Names with points, hyphens and blanks all make valid file names.
    for (const auto species : speciesList()) {
        saveNote(notePath(start_, species), species);
    }
    EXPECT_EQ(namesInNotesFolder().size(), kSpeciesCount);
    for (const auto species : speciesList()) {
        EXPECT_EQ(loadNote(notePath(start_, species)), species);
    }
}
