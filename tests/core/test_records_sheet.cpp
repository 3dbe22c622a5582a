/*
 * Follows the load folder's name into the records workbook. The text after the folder's last
 * separator becomes the player name, which both names the .xls file and heads the weight column.
 * The species records then turn into a flat list of cells, each with its row, column and value.
 * The checks compare paths and cell values in memory, so no workbook is written here.
 */
#include "catch_log.h"
#include "../log_text.h"
#include "file_io.h"
#include "records_sheet.h"

#include <gtest/gtest.h>

using namespace kl;

TEST(RecordsSheet, PlayerNameIsTheTextAfterTheLastSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/Logs/Player1", "Player1"},
        {"/home/user/Игрок Вася", "Игрок Вася"},
        {"/home/user/Player1/", ""},  // ends in a separator
        {"/", ""},                    // a root
        {"", ""},                     // the open command never ran
        {"Player1", ""},              // no separator at all
        {"logs/a.b", "a.b"},
        {"/x/ Пробел ", " Пробел "},  // blanks are kept
#ifdef _WIN32
        {"D:\\Logs\\Player1", "Player1"},
        {"D:\\", ""},
        {"C:/Games/Klevora/Петя", "Петя"},
        {"C:\\Games/Klevora\\Петя", "Петя"},
#else
        {"D:\\Logs\\Player1", ""},  // a backslash is an ordinary character here
#endif
    };
    // Going through utf8ToPath keeps Cyrillic names whole on Windows, where a path built from a
    // plain narrow string is read in the system's code page.
    for (auto [folder, name] : cases) {
        EXPECT_EQ(playerNameFromFolder(utf8ToPath(folder)), name) << folder;
    }
}

TEST(RecordsSheet, WorkbookPathJoinsFolderNameAndExtension) {
    struct Case {
        const char* folder;
        const char* player;
        const char* path;
    };
    const Case cases[] = {
#ifdef _WIN32
        {"D:\\Klevora", "Player1", "D:\\Klevora\\Player1.xls"},
        {"D:\\", "", "D:\\.xls"},
        {"D:\\", "Петя", "D:\\Петя.xls"},
#else
        {"/opt/klevora", "Player1", "/opt/klevora/Player1.xls"},
        {"/opt/klevora", "", "/opt/klevora/.xls"},
        {"/opt/klevora/", "Петя", "/opt/klevora/Петя.xls"},
        {"/", "", "/.xls"},  // never "//.xls", which some systems read as a network name
        {"/", "Петя", "/Петя.xls"},
#endif
        {"", "Петя", "Петя.xls"},
    };
    for (const auto& c : cases) {
        // Compared as text because path equality goes element by element and can overlook a
        // doubled separator.
        EXPECT_EQ(pathToUtf8(recordsWorkbookPath(utf8ToPath(c.folder), c.player)), c.path) << c.folder;
    }
}

TEST(RecordsSheet, NameFromTheLoadFolderNamesTheWorkbookAndHeadsTheWeights) {
    // Forward slashes separate folders on Windows too, so this case needs no platform branch.
    const auto loadFolder = utf8ToPath("/games/Klevora/Player1");
    const auto startFolder = utf8ToPath("/opt/klevora");
    const std::string player = playerNameFromFolder(loadFolder);
    EXPECT_EQ(recordsWorkbookPath(startFolder, player).filename(), utf8ToPath("Player1.xls"));
    const RecordsSheet sheet = recordsSheet(player, SpeciesRecordTable{});
    EXPECT_EQ(sheet.cells[1], (SheetCell{1, 2, std::string("Player1")}));
}

TEST(RecordsSheet, HeaderThenEverySpeciesInIndexOrderWithItsRecordWeight) {
    CatchStore store;
    CatchTally tally;
    loadLogText(
        "Щука:700:a:b:c:d:e:f\n"
        "Щука:1500:a:b:c:d:e:f\n"
        "Атлантический Осетр :2147483647:a:b:c:d:e:f\n"
        "Атлантический Осетр:999:a:b:c:d:e:f\n"  // no such species without the blank
        "Окунь:-3:a:b:c:d:e:f\n",
        store, tally);
    const RecordsSheet sheet = recordsSheet("Вася", tally.records());

    EXPECT_EQ(sheet.columnWidths, (std::vector<double>{25, 15}));
    // Stops the test here on a wrong size, since the checks below index straight into the cells.
    ASSERT_EQ(sheet.cells.size(), 2 + 2 * kSpeciesCount);
    EXPECT_EQ(sheet.cells[0], (SheetCell{1, 1, std::string("Название рыбы")}));
    EXPECT_EQ(sheet.cells[1], (SheetCell{1, 2, std::string("Вася")}));
    // After the two header cells each species takes a pair: index i has its name at 2 + 2i and its
    // weight at 3 + 2i, both on sheet row i + 2, as rows count from 1 and the header fills the
    // first.
    for (std::size_t i = 0; i < kSpeciesCount; ++i) {
        const int row = static_cast<int>(i) + 2;
        EXPECT_EQ(sheet.cells[2 + 2 * i], (SheetCell{row, 1, std::string(speciesList()[i])})) << i;
        EXPECT_EQ(sheet.cells[3 + 2 * i], (SheetCell{row, 2, tally.records()[i].weight})) << i;
    }
    // Relies on this species having index 1 in the list, hence cells 4 and 5 on row 3. Its weight
    // is the largest a 32-bit signed integer holds and must arrive unchanged.
    EXPECT_EQ(sheet.cells[2 * 1 + 2], (SheetCell{3, 1, std::string("Атлантический Осетр ")}));
    EXPECT_EQ(sheet.cells[2 * 1 + 3], (SheetCell{3, 2, 2147483647}));
    const std::size_t pike = static_cast<std::size_t>(speciesIndex("Щука"));
    EXPECT_EQ(sheet.cells[3 + 2 * pike], (SheetCell{static_cast<int>(pike) + 2, 2, 1500}));
    const std::size_t perch = static_cast<std::size_t>(speciesIndex("Окунь"));
    // A catch of -3 does not replace the starting record of 0.
    EXPECT_EQ(sheet.cells[3 + 2 * perch], (SheetCell{static_cast<int>(perch) + 2, 2, 0}));
}

TEST(RecordsSheet, EmptyTableAndEmptyNameStillGiveAllRows) {
    const RecordsSheet sheet = recordsSheet("", SpeciesRecordTable{});
    ASSERT_EQ(sheet.cells.size(), 2 + 2 * kSpeciesCount);
    EXPECT_EQ(sheet.cells[1], (SheetCell{1, 2, std::string()}));
    for (std::size_t i = 0; i < kSpeciesCount; ++i) {
        // Variants holding different types are unequal, so a species without a catch must give the
        // number 0, not empty text.
        EXPECT_EQ(sheet.cells[3 + 2 * i].value, (std::variant<std::string, std::int32_t>{0})) << i;
    }
}
