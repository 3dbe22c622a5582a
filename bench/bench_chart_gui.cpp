// Opening «Графики улова» over a large catch log in the real main window
// (offscreen), with the log already loaded: the processor time from the menu
// item to the window shown and painted (the hours chart), then the time to
// switch it to «По дням» and paint that (thousands of bars). Whole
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
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int openOnce(int argc, char** argv, const std::filesystem::path& log) {
    KlevoraApplication app(argc, argv);
    bench::WindowRun run;
    TForm1& window = run.window;
    if (!run.open(log)) return 1;

    double opening = -1, days = -1;
    std::clock_t start = 0;
    QTimer::singleShot(0, [&] {
        auto* charts = qobject_cast<TCatchCharts*>(QApplication::activeModalWidget());
        if (!charts) return;
        charts->repaint();
        opening = bench::cpuSince(start);
        const std::clock_t switched = std::clock();
        charts->ComboBox1->setCurrentIndex(charts->ComboBox1->findText(QStringLiteral("По дням")));
        charts->repaint();
        days = bench::cpuSince(switched);
        charts->close();
    });
    start = std::clock();
    window.findChild<QAction*>(QStringLiteral("CatchCharts"))->trigger();
    if (opening < 0 || days < 0) {
        std::cerr << "the window did not open\n";
        return 1;
    }
    std::printf("%.6f %.6f\n", opening, days);
    return 0;
}

struct Figures {
    double opening = 0, days = 0;
};

Figures runOnce(const std::string& program, const std::string& log) {
    bench::TempFile said("bench-chart-gui-out");
    const std::string command = bench::quoted(program) + " --open " + bench::quoted(log) + " >" +
                                bench::quoted(said.str()) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        std::cerr << command << " failed\n";
        std::exit(1);
    }
    std::istringstream text(bench::readText(said.path()));
    Figures figures;
    text >> figures.opening >> figures.days;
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

    std::vector<double> open, openRef, day, dayRef, openRatio, dayRatio;
    for (int pair = 0; pair < pairs; ++pair) {
        const Figures ref = runOnce(reference, log);
        const Figures mine = runOnce(self, log);
        openRef.push_back(ref.opening);
        dayRef.push_back(ref.days);
        open.push_back(mine.opening);
        day.push_back(mine.days);
        openRatio.push_back(mine.opening / ref.opening);
        dayRatio.push_back(mine.days / ref.days);
    }
    const auto show = [](const char* what, const std::vector<double>& values) {
        const bench::Spread s = bench::spreadOf(values);
        std::printf("  %-34s %.3f / %.3f / %.3f\n", what, s.min, s.median, s.max);
    };
    std::printf("log: %s; %d processes of each, in turn\n", log.c_str(), pairs);
    std::printf("processor seconds, min / median / max\n");
    show("opening (hours), this build", open);
    show("opening (hours), reference", openRef);
    show("switch to the days, this build", day);
    show("switch to the days, reference", dayRef);
    std::printf("ratios this / reference, median (min, max)\n");
    const bench::Spread o = bench::spreadOf(openRatio), d = bench::spreadOf(dayRatio);
    std::printf("  opening %.2f (%.2f, %.2f); days %.2f (%.2f, %.2f)\n", o.median, o.min, o.max, d.median, d.min,
                d.max);
    return 0;
}
