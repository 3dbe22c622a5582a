// Opening «Графики улова» over a large catch log in the real main window
// (offscreen), with the log loaded and a species selected: the processor
// time from the menu item to the window shown and painted (the hours chart),
// then of each switch of kind, scope, order or period and its painting
// (kSteps); each new kind's switch is to be read against the hours'. Whole
// processes, each loading the log and opening the window once, in turn with
// a reference build of this same program (for instance one built from an
// older commit); min / median / max of each and the median of the per-pair
// ratios with their min and max.
//
//   bench_chart_gui LOG REFERENCE_PROGRAM [PAIRS]
//   bench_chart_gui --open LOG          (one process of a pair)

#include "CatchCharts.h"
#include "Fish10.h"
#include "application.h"
#include "dialogs.h"
#include "period_chooser.h"
#include "process_measure.h"
#include "step_pairs.h"
#include "window_run.h"
#include "text.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace {

// What one process measures, in the order it prints them.
const char* const kSteps[] = {"opening (hours)",      "switch to baits",      "switch to bases",
                              "switch to species",    "switch to days",       "back to hours",
                              "scope: selection",     "selection: days",      "scope: whole log",
                              "switch to locations",  "switch to depths",     "switch to weights",
                              "switch to months",     "switch to weekdays",   "weekdays by count",
                              "locations by count",   "days by count",        "back to list order",
                              "period from a date",   "hours in the period"};
constexpr std::size_t kStepCount = std::size(kSteps);

int openOnce(int argc, char** argv, const std::filesystem::path& log) {
    KlevoraApplication app(argc, argv);
    bench::WindowRun run;
    TForm1& window = run.window;
    if (!run.open(log)) return 1;
    // A selection of about a twentieth of the rows, as a species query makes.
    window.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(12);
    window.findChild<QPushButton*>(QStringLiteral("Button3"))->click();

    std::vector<double> figures;
    std::clock_t start = 0;
    QTimer::singleShot(0, [&] {
        auto* charts = qobject_cast<TCatchCharts*>(QApplication::activeModalWidget());
        if (!charts) return;
        charts->repaint();
        figures.push_back(bench::cpuSince(start));
        const auto step = [&](auto&& change) {
            const std::clock_t at = std::clock();
            change();
            charts->repaint();
            figures.push_back(bench::cpuSince(at));
        };
        for (const int kind : {1, 2, 3, 4, 0}) step([&] { charts->kindChooser->setCurrentIndex(kind); });
        step([&] { charts->selectionChoice->setChecked(true); });
        step([&] { charts->kindChooser->setCurrentIndex(4); });
        step([&] { charts->wholeLogChoice->setChecked(true); });
        // The new kinds, each against the hours' switch above.
        for (const int kind : {5, 6, 7, 8, 9}) step([&] { charts->kindChooser->setCurrentIndex(kind); });
        step([&] { charts->countOrderChoice->setChecked(true); });
        step([&] { charts->kindChooser->setCurrentIndex(5); });
        step([&] { charts->kindChooser->setCurrentIndex(4); });
        step([&] { charts->listOrderChoice->setChecked(true); });
        // The date typed first changes nothing while the whole log is chosen.
        charts->periodChooser->FromDate->setText(QStringLiteral("01.06.2021"));
        step([&] { charts->periodChooser->setKind(kl::PeriodKind::Between); });
        step([&] { charts->kindChooser->setCurrentIndex(0); });
        charts->close();
    });
    start = std::clock();
    window.findChild<QAction*>(QStringLiteral("CatchCharts"))->trigger();
    return bench::printSteps(figures, kStepCount, "the window did not open");
}

}  // namespace

int main(int argc, char** argv) { return bench::stepsMain(argc, argv, kSteps, "bench_chart_gui", openOnce); }
