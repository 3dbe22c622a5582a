// Windows made larger than designed give the room to what is read in them;
// at the designed size every control stands where it was put.

#include "main_window_fixture.h"

#include "CatchCharts.h"
#include "growing_layout.h"

#include <QScrollArea>

#include <map>
#include <span>
#include <utility>
#include <vector>

namespace {

using kl::Field;

// Every control of the page by name, where it stands.
std::map<QString, QRect> places(const QWidget& page) {
    std::map<QString, QRect> all;
    for (const QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) all[w->objectName()] = w->geometry();
    return all;
}

}  // namespace

class GrowingWindowTest : public MainWindowTest {
protected:
    QWidget* page() const { return child<QWidget>("client"); }
    void resizeTo(QSize size) {
        window_->resize(size);
        QApplication::processEvents();
    }
};

TEST_F(GrowingWindowTest, ALargerMainWindowGivesItsRoomToTheTablesAndLists) {
    const std::map<QString, QRect> designed = places(*page());
    const QSize designedSize = window_->size();
    resizeTo({1580, 1150});
    const int wider = 1580 - designedSize.width();
    const int taller = 1150 - designedSize.height();

    // The columns share the extra width and end where the last one grew to,
    // in their order, none overlapping the next.
    for (const auto* table : {"LB_Load_", "LB_Select_"}) {
        const QWidget* previous = nullptr;
        const char* order[] = {"FishName", "Weight", "Bait", "Base", "Location", "Time", "Depth", "Date"};
        for (const char* field : order) {
            const QString name = QString::fromLatin1(table) + QString::fromLatin1(field);
            const QWidget* column = child<QWidget>(name.toLatin1().constData());
            const QRect was = designed.at(name);
            EXPECT_GT(column->width(), was.width()) << name.toStdString();
            EXPECT_GT(column->height(), was.height()) << name.toStdString();
            if (previous) {
                EXPECT_LT(previous->geometry().right(), column->x()) << name.toStdString();
            }
            previous = column;
        }
        EXPECT_EQ(previous->geometry().right(), designed.at(QString::fromLatin1(table) + "Date").right() + wider);
    }
    // All the extra height goes to the three bands of lists.
    const int grown = (window_->loadColumn(Field::Weight)->height() - 97) + (list("ListBox11")->height() - 122) +
                      (window_->selectColumn(Field::Weight)->height() - 97);
    EXPECT_EQ(grown, taller);
    EXPECT_EQ(button("Button1")->y(), designed.at("Button1").y() + taller);
    // More rows in sight in every list: over twice as many here.
    for (const QWidget* l : {static_cast<QWidget*>(list("ListBox11")), static_cast<QWidget*>(list("ListBox12"))}) {
        EXPECT_GT(l->height(), 2 * 122) << l->objectName().toStdString();
    }
    EXPECT_GT(window_->loadColumn(Field::Weight)->viewport()->height() / ColumnView::kRowHeight, 2 * 7);

    // Captions and criteria move with their lists and columns, keeping their size.
    const std::pair<const char*, const char*> above[] = {
        {"Label21", "ListBox11"}, {"Label26", "ListBox12"}, {"Label2", "LB_Load_Weight"},
        {"Label17", "LB_Select_Weight"}, {"MinWeight", "LB_Select_Weight"}, {"MinTime", "LB_Select_Time"},
        {"Button1", "LB_Select_Location"}, {"MaxDepth", "LB_Select_Depth"}};
    for (const auto& [caption, under] : above) {
        const QRect c = child<QWidget>(caption)->geometry();
        const QRect list = child<QWidget>(under)->geometry();
        EXPECT_EQ(c.size(), designed.at(caption).size()) << caption;
        EXPECT_TRUE(c.center().x() >= list.left() && c.center().x() <= list.right()) << caption;
        const bool wasAbove = designed.at(caption).bottom() < designed.at(under).top();
        EXPECT_EQ(c.bottom() < list.top(), wasAbove) << caption;
        EXPECT_EQ(c.top() > list.bottom(), !wasAbove) << caption;
    }
    // The drop-downs grow with the columns they choose for.
    const std::pair<const char*, const char*> choosers[] = {{"ComboBox1", "LB_Select_FishName"},
                                                            {"ComboBox5", "LB_Select_Location"}};
    for (const auto& [chooser, under] : choosers) {
        const QRect c = child<QWidget>(chooser)->geometry();
        EXPECT_GT(c.width(), designed.at(chooser).width()) << chooser;
        EXPECT_EQ(c.height(), designed.at(chooser).height()) << chooser;
        EXPECT_TRUE(child<QWidget>(under)->geometry().contains(QPoint(c.center().x(), child<QWidget>(under)->y())))
            << chooser;
    }
    for (const auto& [name, rect] : places(*page())) {
        EXPECT_TRUE(page()->rect().contains(rect)) << name.toStdString();
    }

    // Back at the designed size, everything stands where it was put.
    resizeTo(designedSize);
    EXPECT_EQ(places(*page()), designed);
}

TEST_F(GrowingWindowTest, TheChartWindowGrowsAndItsPictureWithIt) {
    open(write("Fishlog.txt", "Щука:900:Живец:Озеро:Берег:01.01.2024:05-10:3\n"
                              "Окунь:120:Червь:Озеро:Берег:01.01.2024:22-10:2\n"));
    TCatchCharts window(window_.get(), window_->loadedLog().catches(), std::span<const std::uint32_t>());
    window.show();
    QApplication::processEvents();
    EXPECT_NE(window.minimumSize(), window.maximumSize());
    const QSize designed = window.size();
    const QRect box = window.chartBox->geometry();
    const QRect exit = window.closeButton->geometry();
    const QRect save = window.saveButton->geometry();
    const QRect counted = window.countLine->geometry();
    const int pictureWidth = window.chart->width();
    ASSERT_EQ(window.chart->content().bars.size(), 24u);
    const int lastBar = window.chart->barRect(23).right();

    window.resize(designed + QSize(500, 300));
    QApplication::processEvents();
    EXPECT_EQ(window.chartBox->geometry(), box.adjusted(0, 0, 500, 300));
    EXPECT_EQ(window.closeButton->geometry(), exit.translated(500, 300));
    EXPECT_EQ(window.saveButton->geometry(), save.translated(0, 300));
    EXPECT_EQ(window.countLine->geometry(), counted.adjusted(0, 300, 500, 300));
    // The picture fills the larger box, its bars spread over it.
    EXPECT_EQ(window.chart->width(), pictureWidth + 500);
    EXPECT_EQ(window.chart->height(), window.chartBox->viewport()->height());
    EXPECT_GT(window.chart->barRect(23).right(), lastBar + 250);

    window.resize(designed);
    QApplication::processEvents();
    EXPECT_EQ(window.chartBox->geometry(), box);
    EXPECT_EQ(window.closeButton->geometry(), exit);
    EXPECT_EQ(window.chart->width(), pictureWidth);
}

// Extra pixels are shared among the spans by their lengths: a point before
// them stays, one past them moves by all of it, one inside by its share.
TEST(GrowingLayout, SharesTheExtraRoomAmongTheSpansByLength) {
    const std::vector<std::pair<int, int>> spans = {{100, 200}, {300, 600}};
    struct Case {
        int extra;
        int at;
        int expected;
    };
    const Case cases[] = {
        {80, 50, 50},   {80, 100, 100}, {80, 150, 160}, {80, 200, 220}, {80, 250, 270},
        {80, 450, 500}, {80, 600, 680}, {80, 900, 980}, {0, 450, 450},  {-30, 450, 450},
        {3, 200, 201},  {3, 600, 603},  {1, 300, 300},  {1, 400, 401},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrowingLayout::mapped(spans, c.extra, c.at), c.expected) << c.extra << " at " << c.at;
    }
    EXPECT_EQ(GrowingLayout::mapped({}, 80, 450), 450);
}
