// Choosing in the real main window (offscreen) over a large catch log: a
// click on a row of the catch table and of the selection table, the End key
// in the catch table, then the window «Рыба на наживку»: opening it, one
// species counted per bait, one bait counted per species. Processor time of
// each, from the input to the windows painted. Whole processes, each
// loading the log and making a species selection once, in turn with a
// reference build of this same program (for instance one built from an
// older commit); min / median / max of each and the median of the per-pair
// ratios with their min and max.
//
//   bench_choices_gui LOG REFERENCE_PROGRAM [PAIRS]
//   bench_choices_gui --open LOG          (one process of a pair)

#include "Fish10.h"
#include "Graphic.h"
#include "application.h"
#include "column_view.h"
#include "process_measure.h"
#include "reference_lists.h"
#include "step_pairs.h"
#include "window_run.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace {

const char* const kSteps[] = {"catch table: click a row", "selection: click a row", "catch table: End key",
                              "bait window: open",        "bait window: a species", "bait window: a bait"};
constexpr std::size_t kStepCount = std::size(kSteps);

int indexOf(std::span<const std::string_view> list, std::string_view text) {
    const auto found = std::find(list.begin(), list.end(), text);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// A left click on the row three below the top of column, as the player's.
void clickRow(ColumnView* column) {
    const QPoint at = column->rowRect(column->topRow() + 3).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, column->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(column->viewport(), &event);
    }
}

void pressKey(QWidget* widget, int key) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

int openOnce(int argc, char** argv, const std::filesystem::path& log) {
    KlevoraApplication app(argc, argv);
    bench::WindowRun run;
    TForm1& window = run.window;
    if (!run.open(log)) return 1;
    const int pike = indexOf(kl::speciesList(), "Щука");
    const int worm = indexOf(kl::baitList(), "Мотыль");
    // A selection of about a twentieth of the rows, as a species query makes.
    window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(pike);
    window.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    window.repaint();

    std::vector<double> figures;
    const auto step = [&](auto&& change, QWidget* painted) {
        const std::clock_t at = std::clock();
        change();
        painted->repaint();
        figures.push_back(bench::cpuSince(at));
    };
    ColumnView* catchNames = window.loadColumn(kl::Field::FishName);
    ColumnView* selectedNames = window.selectColumn(kl::Field::FishName);
    step([&] { clickRow(catchNames); }, &window);
    step([&] { clickRow(selectedNames); }, &window);
    step([&] { pressKey(catchNames, Qt::Key_End); }, &window);
    if (catchNames->selectedRow() != static_cast<int>(window.loadedLog().catches().rowCount()) - 1) {
        std::cerr << "End did not reach the last row\n";
        return 1;
    }

    std::clock_t start = 0;
    QTimer::singleShot(0, [&] {
        auto* graph = qobject_cast<TGraph*>(QApplication::activeModalWidget());
        if (!graph) return;
        graph->repaint();
        figures.push_back(bench::cpuSince(start));
        step([&] {
                graph->ComboBox1->setCurrentIndex(pike);
                graph->Button2->click();
            }, graph);
        const int perBait = graph->ListBox2->count();
        graph->Button1->click();
        step([&] {
                graph->ComboBox2->setCurrentIndex(worm);
                graph->Button2->click();
            }, graph);
        if (perBait == 0 || graph->ListBox2->count() == 0) figures.clear();
        graph->close();
    });
    start = std::clock();
    window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    return bench::printSteps(figures, kStepCount, "the bait window did not open or counted nothing");
}

}  // namespace

int main(int argc, char** argv) { return bench::stepsMain(argc, argv, kSteps, "bench_choices_gui", openOnce); }
