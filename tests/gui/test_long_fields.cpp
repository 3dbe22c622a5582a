// What the windows show of a log's fields: a long field cut as a message
// quotes it, while the data (and so a saved selection) keeps every byte; and
// every character as the log holds it, an invisible one included.

#include "main_window_fixture.h"

#include "Fish10_MaxFish.h"

#include <QAccessible>

namespace {

using kl::Field;

std::string repeated(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// The first 100 characters and "…" of a text that is front and then unit
// over and over (front and unit one character each, or front empty).
QString cut(std::string_view unit, std::string_view front = {}, std::size_t frontChars = 0) {
    return QString::fromUtf8(std::string(front) + repeated(unit, 100 - frontChars)) + QChar(0x2026);
}

// One Щука whose fields are long in every way a field can be: in two-byte
// letters, in four-byte ones (two UTF-16 units each), just over the cut and
// exactly at it; then a row whose name begins with U+FEFF. The hour and the
// depth still convert, as a query needs them to. The log ends every line
// with CR LF, as a saved selection does.
const std::string kLongLine = "Щука:5000:" + repeated("Ж", 5000) + ":" + repeated("x", 101) + ":" +
                              repeated("л", 100) + ":01.05.2024:05-" + repeated("🐟", 150) + ":" +
                              repeated("0", 3000) + "7\r\n";
const std::string kBomLine = "\xEF\xBB\xBFЩука:9000:Живец:Волга:Островки:02.05.2024:06-20:12\r\n";
const std::string kLog = kLongLine + kBomLine;

const QString kBomName = QChar(0xFEFF) + QStringLiteral("Щука");

struct ShownCase {
    Field field;
    QString shown;
};
const ShownCase kLongRow[] = {
    {Field::FishName, QStringLiteral("Щука")},
    {Field::Weight, QStringLiteral("5000")},
    {Field::Bait, cut("Ж")},
    {Field::Base, cut("x")},
    {Field::Location, QString::fromUtf8(repeated("л", 100))},  // exactly at the cut: whole
    {Field::Time, cut("🐟", "05-", 3)},
    {Field::Depth, cut("0")},
};

}  // namespace

class LongFieldsTest : public MainWindowTest {
protected:
    QString shown(ColumnView* list, int row) const { return list->model()->index(row, list->modelColumn()).data().toString(); }
    int speciesRow(const char* name) const { return combo("ComboBox1")->findText(QString::fromUtf8(name)); }
};

TEST_F(LongFieldsTest, TablesShowALongFieldCutAndTheSavedSelectionKeepsItWhole) {
    open(write("Fishlog.txt", kLog));
    ASSERT_EQ(window_->loadColumn(Field::FishName)->count(), 2);
    edit("MaxWeight")->setText(QStringLiteral("9999999"));
    button("Button3")->click();
    ASSERT_EQ(window_->selectColumn(Field::FishName)->count(), 2);

    for (const ShownCase& c : kLongRow) {
        const int column = static_cast<int>(c.field);
        EXPECT_EQ(shown(window_->loadColumn(c.field), 0), c.shown) << "load column " << column;
        EXPECT_EQ(shown(window_->selectColumn(c.field), 0), c.shown) << "selection column " << column;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(window_->loadColumn(c.field))->child(0)->text(QAccessible::Name),
                  c.shown)
            << "what a screen reader reads, " << column;
    }

    const auto saved = path("selection.txt");
    Dialogs::queueFile(kl::qt::fromPath(saved));
    trigger("Save");
    EXPECT_TRUE(read(saved) == kLog) << "the saved selection differs from the log it came from";
}

TEST_F(LongFieldsTest, RecordWindowShowsALongFieldCut) {
    open(write("Fishlog.txt", kLog));
    QStringList lines;
    whenModalShown([&](QWidget* w) {
        ASSERT_NE(dynamic_cast<TForm2*>(w), nullptr);
        for (const char* name : {"Label4", "Label5", "Label6", "Label7", "Label8"}) {
            lines << w->findChild<QLabel*>(QString::fromLatin1(name))->text();
        }
    });
    QListWidget* records = list("ListBox12");
    const int row = speciesRow("Щука");
    records->scrollToItem(records->item(row));
    QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->visualItemRect(records->item(row)).center());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Наживка  --  ") + cut("Ж"), QStringLiteral("База  --  ") + cut("x"),
                                  QStringLiteral("Локация  --  ") + QString::fromUtf8(repeated("л", 100)),
                                  QStringLiteral("Время вылова  --  ") + cut("🐟", "05-", 3),
                                  QStringLiteral("Глубина  --  ") + cut("0")}));
}

// U+FEFF is invisible, but the row is no Щука: the table must not make it
// look like one by dropping it.
TEST_F(LongFieldsTest, ALeadingByteOrderMarkInAFieldStaysInTheTable) {
    open(write("Fishlog.txt", "Щука:700:Муха:Озеро:Яма:03.05.2024:07-00:1\r\n" + kBomLine));
    EXPECT_EQ(column(window_->loadColumn(Field::FishName)), (QStringList{QStringLiteral("Щука"), kBomName}));
    EXPECT_EQ(list("ListBox11")->findItems(QStringLiteral("Щука всего поймано: 1 шт"), Qt::MatchExactly).size(), 1);
}
