// Opening «Графики улова» over a large catch log in the real main window
// (offscreen), with the log loaded and a species selected: the processor
// time from the menu item to the window shown and painted (the hours chart),
// then of each switch of kind or scope and its painting (kSteps). Whole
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
#include "process_measure.h"
#include "window_run.h"
#include "text.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one process measures, in the order it prints them.
const char* const kSteps[] = {"opening (hours)", "switch to baits", "switch to bases", "switch to species",
                              "switch to days",  "back to hours",   "scope: selection", "selection: days"};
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
        for (const int kind : {1, 2, 3, 4, 0}) step([&] { charts->ComboBox1->setCurrentIndex(kind); });
        step([&] { charts->RadioButton2->setChecked(true); });
        step([&] { charts->ComboBox1->setCurrentIndex(4); });
        charts->close();
    });
    start = std::clock();
    window.findChild<QAction*>(QStringLiteral("CatchCharts"))->trigger();
    if (figures.size() != kStepCount) {
        std::cerr << "the window did not open\n";
        return 1;
    }
    for (const double seconds : figures) std::printf("%.6f\n", seconds);
    return 0;
}

std::vector<double> runOnce(const std::string& program, const std::string& log) {
    bench::TempFile said("bench-chart-gui-out");
    const std::string command = bench::quoted(program) + " --open " + bench::quoted(log) + " >" +
                                bench::quoted(said.str()) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        std::cerr << command << " failed\n";
        std::exit(1);
    }
    std::istringstream text(bench::readText(said.path()));
    std::vector<double> figures(kStepCount);
    for (double& seconds : figures) text >> seconds;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--open") return openOnce(argc, argv, argv[2]);
    if (argc < 3) {
        std::cerr << "usage: bench_chart_gui LOG REFERENCE_PROGRAM [PAIRS]\n";
        return 2;
    }
    const std::string log = std::filesystem::absolute(argv[1]).string();
    const std::string self = std::filesystem::absolute(argv[0]).string();
    const std::string reference = std::filesystem::absolute(argv[2]).string();
    const int pairs = argc > 3 ? std::max(1, std::stoi(argv[3])) : 7;

    std::vector<std::vector<double>> mine(kStepCount), theirs(kStepCount), ratios(kStepCount);
    for (int pair = 0; pair < pairs; ++pair) {
        // Who goes first alternates, so neither always meets a warm cache.
        const bool referenceFirst = pair % 2 == 0;
        const std::vector<double> first = runOnce(referenceFirst ? reference : self, log);
        const std::vector<double> second = runOnce(referenceFirst ? self : reference, log);
        const std::vector<double>& ref = referenceFirst ? first : second;
        const std::vector<double>& ours = referenceFirst ? second : first;
        for (std::size_t i = 0; i < kStepCount; ++i) {
            mine[i].push_back(ours[i]);
            theirs[i].push_back(ref[i]);
            ratios[i].push_back(ours[i] / ref[i]);
        }
    }
    std::printf("log: %s; %d processes of each, in turn\n", log.c_str(), pairs);
    std::printf("processor seconds min / median / max; ratio this / reference median (min, max)\n");
    for (std::size_t i = 0; i < kStepCount; ++i) {
        const bench::Spread m = bench::spreadOf(mine[i]), t = bench::spreadOf(theirs[i]), r = bench::spreadOf(ratios[i]);
        std::printf("  %-18s this %.3f / %.3f / %.3f   reference %.3f / %.3f / %.3f   ratio %.2f (%.2f, %.2f)\n",
                    kSteps[i], m.min, m.median, m.max, t.min, t.median, t.max, r.median, r.min, r.max);
    }
    return 0;
}
