// «Личные рекорды» over a million-line catch log in the real main window
// (offscreen), with the log loaded and a species selected: the processor
// time from the menu item to the window shown and painted, then of each
// switch of period or scope and its repaint. Whole processes, each loading
// the log and opening one window once, in turn with the chart window
// «Графики улова» opened over the same log as the reference; min / median /
// max of each step and the median of the per-pair ratios of the opening to
// the chart's. The aim is 0.1 s for the opening and for every switch.
//
// The peak memory of each whole process is given too, and the log may be
// one of the caller's instead: one whose names never repeat
// (bench_unique_names --write) has a row in the bests table for every
// catch, which the window must open within the chart's time and memory
// all the same.
//
//   bench_bests_gui [LINES [PAIRS]]
//   bench_bests_gui --log LOG [PAIRS]
//   bench_bests_gui --open PersonalBests|CatchCharts LOG   (one process of a pair)
//
// Run it under `taskset -c 0,1` too, for a machine of two cores.

#include "CatchCharts.h"
#include "Fish10.h"
#include "application.h"
#include "catch_period.h"
#include "dialogs.h"
#include "period_chooser.h"
#include "period_steps.h"
#include "personal_bests_window.h"
#include "process_measure.h"
#include "synthetic_log.h"
#include "text.h"
#include "window_run.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one process of the bests window measures, in the order it prints them.
const char* const kSteps[] = {"opening",        "today",           "last 7 days", "this month",
                              "this year",      "01.01.2018 to 31.12.2019", "whole log", "scope: selection",
                              "selection: this year"};
constexpr std::size_t kStepCount = std::size(kSteps);

// Loads the log, selects a species, opens the window named by its menu item
// and prints the processor seconds of each step.
int openOnce(int argc, char** argv, const QString& item, const std::filesystem::path& log) {
    KlevoraApplication app(argc, argv);
    // Inside the synthetic log's years, so every period holds catches.
    kl::setPeriodToday(std::chrono::year{2020} / std::chrono::June / 15);
    bench::WindowRun run;
    TForm1& window = run.window;
    if (!run.open(log)) return 1;
    auto* species = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    species->setCurrentIndex(species->findText(QStringLiteral("Щука")));
    window.findChild<QPushButton*>(QStringLiteral("Button3"))->click();

    std::vector<double> seconds;
    std::clock_t start = 0;
    bool done = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        poll.stop();
        modal->repaint();
        seconds.push_back(bench::cpuSince(start));
        if (auto* bests = qobject_cast<PersonalBestsWindow*>(modal)) {
            // A window that counted nothing would be quick for nothing.
            if (bests->bestsModel()->rowCount() < 100) {
                std::cerr << "only " << bests->bestsModel()->rowCount() << " species counted\n";
                modal->close();
                return;
            }
            const auto step = [&](const std::function<void()>& change) {
                start = std::clock();
                change();
                bests->repaint();
                seconds.push_back(bench::cpuSince(start));
            };
            bench::switchEveryPeriod(bests->Period, bests->SelectionScope, step);
        }
        done = true;
        modal->close();
    });
    poll.start();
    start = std::clock();
    window.findChild<QAction*>(item)->trigger();
    if (!done) {
        std::cerr << "the window did not open\n";
        return 1;
    }
    for (const double figure : seconds) std::printf("%.6f ", figure);
    std::printf("\n");
    return 0;
}

std::string self(char** argv) { return std::filesystem::absolute(argv[0]).string(); }

struct Opened {
    std::vector<double> figures;
    std::uint64_t peakKiB = 0;
};

Opened openIn(char** argv, const char* item, const std::string& log) {
    bench::TempFile said("bench-bests-out");
    const std::string command = bench::quoted(self(argv)) + " --open " + item + " " + bench::quoted(log) + " >" +
                                bench::quoted(said.str());
    const bench::CommandRun run = bench::runMeasured(command);
    if (run.status != 0) {
        std::cerr << command << " failed\n";
        std::exit(1);
    }
    std::istringstream text(bench::readText(said.path()));
    Opened opened;
    opened.peakKiB = run.peakKiB;
    for (double seconds = 0; text >> seconds;) opened.figures.push_back(seconds);
    return opened;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--open") {
        return openOnce(argc, argv, QString::fromLatin1(argv[2]), argv[3]);
    }
    const bool given = argc >= 3 && std::string(argv[1]) == "--log";
    const std::uint64_t lines = given ? 0 : argc > 1 ? std::stoull(argv[1]) : 1000000;
    const int pairArgument = given ? 3 : 2;
    const int runs = argc > pairArgument ? std::max(1, std::stoi(argv[pairArgument])) : 5;

    bench::TempFile synthetic("bench-bests-gui");
    if (!given) {
        std::ofstream out(synthetic.path(), std::ios::binary);
        constexpr std::uint64_t kSlice = 50000;
        for (std::uint64_t done = 0; done < lines; done += kSlice) {
            const std::string bytes = bench::makeSyntheticLog(std::min(kSlice, lines - done), 7 + done);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    const std::string log = given ? std::string(argv[2]) : synthetic.str();

    std::vector<std::vector<double>> steps(kStepCount);
    std::vector<double> charts, ratios, bestsPeaks, chartPeaks;
    for (int pair = 0; pair < runs; ++pair) {
        // Who goes first alternates, so neither always meets a warm cache.
        Opened bestsRun, chartRun;
        if (pair % 2 == 0) {
            bestsRun = openIn(argv, "PersonalBests", log);
            chartRun = openIn(argv, "CatchCharts", log);
        } else {
            chartRun = openIn(argv, "CatchCharts", log);
            bestsRun = openIn(argv, "PersonalBests", log);
        }
        const std::vector<double>& bests = bestsRun.figures;
        const std::vector<double>& chart = chartRun.figures;
        bestsPeaks.push_back(static_cast<double>(bestsRun.peakKiB) / 1024.0);
        chartPeaks.push_back(static_cast<double>(chartRun.peakKiB) / 1024.0);
        if (bests.size() != kStepCount || chart.empty()) {
            std::cerr << "a process gave " << bests.size() << " figures\n";
            return 1;
        }
        for (std::size_t s = 0; s < kStepCount; ++s) steps[s].push_back(bests[s]);
        charts.push_back(chart[0]);
        ratios.push_back(bests[0] / std::max(chart[0], 1e-6));
    }
    if (given) {
        std::printf("log: %s; %d processes of each, in turn\n", log.c_str(), runs);
    } else {
        std::printf("log: %llu lines; %d processes of each, in turn\n", static_cast<unsigned long long>(lines), runs);
    }
    std::printf("processor seconds, min / median / max (aim: 0.1 each)\n");
    double worst = 0;
    for (std::size_t s = 0; s < kStepCount; ++s) {
        const bench::Spread spread = bench::spreadOf(steps[s]);
        worst = std::max(worst, spread.median);
        std::printf("  «Личные рекорды» %-26s %.3f / %.3f / %.3f\n", kSteps[s], spread.min, spread.median, spread.max);
    }
    const bench::Spread c = bench::spreadOf(charts);
    const bench::Spread r = bench::spreadOf(ratios);
    std::printf("  «Графики улова» opening %19s %.3f / %.3f / %.3f  (reference)\n", "", c.min, c.median, c.max);
    std::printf("ratio of the openings, bests / chart: median %.2f (min %.2f, max %.2f)\n", r.median, r.min, r.max);
    const bench::Spread bp = bench::spreadOf(bestsPeaks);
    const bench::Spread cp = bench::spreadOf(chartPeaks);
    std::printf("peak memory of the process, MiB, min / median / max: «Личные рекорды» %.0f / %.0f / %.0f, "
                "«Графики улова» %.0f / %.0f / %.0f\n",
                bp.min, bp.median, bp.max, cp.min, cp.median, cp.max);
    return worst <= 0.1 ? 0 : 1;
}
