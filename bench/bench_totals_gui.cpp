// Opening «Итоги» over a million-line catch log in the real main window
// (offscreen): the processor time from the menu item to the window shown
// and painted, with the log already loaded. Whole processes, each loading
// the log and opening one window once, in turn with the chart window
// «Графики улова» over the same log as the reference; the median of the
// per-pair ratios with their min and max. The aim is 0.2 s.
//
//   bench_totals_gui [LINES [PAIRS]]
//   bench_totals_gui --open CatchTotals|CatchCharts LOG   (one process of a pair)

#include "Fish10.h"
#include "app_state.h"
#include "application.h"
#include "dialogs.h"
#include "process_measure.h"
#include "window_run.h"
#include "synthetic_log.h"
#include "text.h"

#include <QAction>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Loads the log, opens the window named by its menu item and prints the
// processor seconds the opening took.
int openOnce(int argc, char** argv, const QString& item, const std::filesystem::path& log) {
    KlevoraApplication app(argc, argv);
    bench::WindowRun run;
    TForm1& window = run.window;
    if (!run.open(log)) return 1;

    double seconds = -1;
    std::clock_t start = 0;
    // Runs in the window's own event loop, once it is shown.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        modal->repaint();
        seconds = bench::cpuSince(start);
        modal->close();
    });
    start = std::clock();
    window.findChild<QAction*>(item)->trigger();
    if (seconds < 0) {
        std::cerr << "the window did not open\n";
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

std::string self(char** argv) { return std::filesystem::absolute(argv[0]).string(); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--open") {
        return openOnce(argc, argv, QString::fromLatin1(argv[2]), argv[3]);
    }
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const int pairs = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;

    bench::TempFile log("bench-totals-gui");
    {
        std::ofstream out(log.path(), std::ios::binary);
        constexpr std::uint64_t kSlice = 50000;
        for (std::uint64_t done = 0; done < lines; done += kSlice) {
            const std::string bytes = bench::makeSyntheticLog(std::min(kSlice, lines - done), 7 + done);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    const auto openIn = [&](const char* item) {
        bench::TempFile said("bench-totals-out");
        const std::string command = bench::quoted(self(argv)) + " --open " + item + " " + bench::quoted(log.str()) +
                                    " >" + bench::quoted(said.str());
        if (std::system(command.c_str()) != 0) {
            std::cerr << command << " failed\n";
            std::exit(1);
        }
        return std::stod(bench::readText(said.path()));
    };

    std::vector<double> totals, charts, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        totals.push_back(openIn("CatchTotals"));
        charts.push_back(openIn("CatchCharts"));
        ratios.push_back(totals.back() / charts.back());
    }
    const bench::Spread t = bench::spreadOf(totals);
    const bench::Spread c = bench::spreadOf(charts);
    const bench::Spread r = bench::spreadOf(ratios);
    std::printf("log: %llu lines; %d processes of each, in turn\n", static_cast<unsigned long long>(lines), pairs);
    std::printf("opening, processor seconds, min / median / max\n");
    std::printf("  «Итоги»           %.3f / %.3f / %.3f  (aim: 0.2)\n", t.min, t.median, t.max);
    std::printf("  «Графики улова»   %.3f / %.3f / %.3f  (reference)\n", c.min, c.median, c.max);
    std::printf("ratio «Итоги» / «Графики улова»: median %.2f (min %.2f, max %.2f)\n", r.median, r.min, r.max);
    return t.median <= 0.2 ? 0 : 1;
}
