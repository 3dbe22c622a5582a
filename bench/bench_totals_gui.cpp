// Opening «Итоги» over a million-line catch log in the real main window
// (offscreen): the processor time from the menu item to the window shown
// and painted, with the log already loaded. Whole processes, each loading
// the log and opening one window once, in turn with the chart window
// «Графики улова» over the same log as the reference; the median of the
// per-pair ratios with their min and max. The aim is 0.2 s. A third process
// of each pair opens «Итоги» and switches its period, with a species
// selected: the processor time of each switch and its repaint, aimed at
// 0.1 s each.
//
//   bench_totals_gui [LINES [PAIRS]]
//   bench_totals_gui --open CatchTotals|CatchCharts|Days|Sort|Period LOG   (one process of a pair)
//
// Run it under `taskset -c 0,1` too, for a machine of two cores.
//
// With two logs of the same lines and bytes, a game-like one and one whose
// names and dates never repeat (bench_unique_names --write makes both), it
// opens «Итоги», and «По дням» in the chart window, over each, the two logs
// alternating: processor seconds, the process's peak memory against the
// file, and what it still holds once the window is closed beyond what it
// held with the log loaded; and a sort of the species table by a header.
// The wall seconds of each opening beside its processor seconds: the counts
// run on KLEVORA_THREADS threads.
//
//   bench_totals_gui --logs GAME UNIQUE [PAIRS]

#include "CatchCharts.h"
#include "CatchTotals.h"
#include "period_steps.h"
#include "Fish10.h"
#include "app_state.h"
#include "application.h"
#include "catch_period.h"
#include "dialogs.h"
#include "period_chooser.h"
#include "process_measure.h"
#include "window_run.h"
#include "synthetic_log.h"
#include "text.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The period switches the Period process measures, in the order it prints them.
const char* const kPeriodSteps[] = {"today", "last 7 days", "this month", "this year", "01.01.2018 to 31.12.2019",
                                    "whole log", "scope: selection", "selection: this year"};
constexpr std::size_t kPeriodStepCount = std::size(kPeriodSteps);

// Each period switch of «Итоги», repainted; the processor seconds of each.
std::vector<double> switchPeriods(TCatchTotals& totals) {
    std::vector<double> seconds;
    const auto step = [&](const std::function<void()>& change) {
        const std::clock_t start = std::clock();
        change();
        totals.repaint();
        seconds.push_back(bench::cpuSince(start));
    };
    bench::switchEveryPeriod(totals.Period, totals.SelectedCatches, step);
    return seconds;
}

// Loads the log, opens the window named by its menu item and prints the
// processor seconds the opening took.
int openOnce(int argc, char** argv, const QString& item, const std::filesystem::path& log) {
    KlevoraApplication app(argc, argv);
    // Inside the synthetic log's years, so every period holds catches.
    kl::setPeriodToday(std::chrono::year{2020} / std::chrono::June / 15);
    bench::WindowRun run;
    TForm1& window = run.window;
    if (!run.open(log)) return 1;

    const bool days = item == QStringLiteral("Days");
    const bool sorting = item == QStringLiteral("Sort");
    const bool periods = item == QStringLiteral("Period");
    if (periods) {
        auto* species = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        species->setCurrentIndex(species->findText(QStringLiteral("Щука")));
        window.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    }
    std::vector<double> switches;
    const std::uint64_t loadedKiB = bench::statusKiB("VmRSS:").value_or(0);
    double seconds = -1;
    double wall = 0;
    std::clock_t start = 0;
    auto wallStart = std::chrono::steady_clock::now();
    // Runs in the window's own event loop, once it is shown: a count's
    // progress lets timers run before that, while no window is modal yet.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !(qobject_cast<TCatchCharts*>(modal) || modal->objectName() == QStringLiteral("CatchTotals"))) {
            return;
        }
        poll.stop();
        if (days) {
            // The chart window opens by the hour; the days are what is measured.
            auto* charts = qobject_cast<TCatchCharts*>(modal);
            start = std::clock();
            wallStart = std::chrono::steady_clock::now();
            charts->kindChooser->setCurrentIndex(4);
        }
        if (sorting) {
            // The species table sorted by its total weight, as a click on that header does.
            auto* totals = qobject_cast<TCatchTotals*>(modal);
            start = std::clock();
            wallStart = std::chrono::steady_clock::now();
            totals->SpeciesTable->sortByColumn(2, Qt::DescendingOrder);
        }
        modal->repaint();
        seconds = bench::cpuSince(start);
        wall = bench::secondsSince(wallStart);
        if (periods) {
            auto* totals = qobject_cast<TCatchTotals*>(modal);
            // A window that counted next to nothing would be quick for nothing.
            if (totals->dayModel()->rowCount() < 100) {
                std::cerr << "only " << totals->dayModel()->rowCount() << " days counted\n";
            } else {
                switches = switchPeriods(*totals);
            }
        }
        modal->close();
    });
    poll.start();
    start = std::clock();
    wallStart = std::chrono::steady_clock::now();
    window.findChild<QAction*>(days ? QStringLiteral("CatchCharts") : QStringLiteral("CatchTotals"))->trigger();
    if (seconds < 0) {
        std::cerr << "the window did not open\n";
        return 1;
    }
    const std::uint64_t closedKiB = bench::statusKiB("VmRSS:").value_or(0);
    if (periods && switches.size() != kPeriodStepCount) return 1;
    std::printf("%.6f %llu %llu %.6f", seconds, static_cast<unsigned long long>(loadedKiB),
                static_cast<unsigned long long>(closedKiB), wall);
    for (const double figure : switches) std::printf(" %.6f", figure);
    std::printf("\n");
    return 0;
}

std::string self(char** argv) { return std::filesystem::absolute(argv[0]).string(); }

struct Opened {
    double seconds = 0;          // processor, the opening alone
    double wall = 0;             // the same, by the clock on the wall
    std::uint64_t peakKiB = 0;   // the whole process, load included
    std::uint64_t loadedKiB = 0; // resident with the log loaded, before the window
    std::uint64_t closedKiB = 0; // resident once the window closed
};

Opened openMeasured(char** argv, const char* item, const std::string& log) {
    bench::TempFile said("bench-totals-out");
    const bench::CommandRun run = bench::runMeasured(bench::quoted(self(argv)) + " --open " + item + " " +
                                                     bench::quoted(log) + " >" + bench::quoted(said.str()));
    if (run.status != 0) {
        std::cerr << item << " over " << log << " failed\n";
        std::exit(1);
    }
    Opened opened;
    std::istringstream fields(bench::readText(said.path()));
    unsigned long long loaded = 0, closed = 0;
    fields >> opened.seconds >> loaded >> closed >> opened.wall;
    opened.peakKiB = run.peakKiB;
    opened.loadedKiB = loaded;
    opened.closedKiB = closed;
    return opened;
}

int compareLogs(char** argv, const std::string& game, const std::string& unique, int pairs) {
    const double fileKiB = static_cast<double>(std::filesystem::file_size(game)) / 1024.0;
    std::printf("logs: %s and %s, %.1f MiB each; %d alternating pairs; median (min-max)\n", game.c_str(),
                unique.c_str(), fileKiB / 1024.0, pairs);
    // "median (min-max)" with the given number of decimals.
    const auto spread = [](const std::vector<double>& values, int decimals) {
        const bench::Spread s = bench::spreadOf(values);
        char text[96];
        std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, s.median, decimals, s.min, decimals, s.max);
        return std::string(text);
    };
    for (const char* item : {"CatchTotals", "Days", "Sort"}) {
        std::vector<double> seconds[2], wall[2], peak[2], kept[2], ratio;
        for (int pair = 0; pair < pairs; ++pair) {
            Opened runs[2];
            // Who goes first alternates, so neither log always meets a warm cache.
            for (int side : pair % 2 == 0 ? std::vector<int>{0, 1} : std::vector<int>{1, 0}) {
                runs[side] = openMeasured(argv, item, side == 0 ? game : unique);
            }
            for (int side = 0; side < 2; ++side) {
                seconds[side].push_back(runs[side].seconds);
                wall[side].push_back(runs[side].wall);
                peak[side].push_back(static_cast<double>(runs[side].peakKiB) / fileKiB);
                kept[side].push_back((static_cast<double>(runs[side].closedKiB) - static_cast<double>(runs[side].loadedKiB)) /
                                     1024.0);
            }
            ratio.push_back(runs[1].seconds / std::max(runs[0].seconds, 1e-6));
        }
        const std::string name = item;
        std::printf("%s\n", name == "Days"   ? "«По дням» in «Графики улова»"
                            : name == "Sort" ? "«Итоги», the species sorted by total weight (the sort alone)"
                                             : "«Итоги»");
        for (int side = 0; side < 2; ++side) {
            std::printf("  %-9s processor s %s, wall s %s, peak/file %s, kept after closing MiB %s\n",
                        side == 0 ? "game-like" : "unique", spread(seconds[side], 3).c_str(),
                        spread(wall[side], 3).c_str(), spread(peak[side], 2).c_str(), spread(kept[side], 0).c_str());
        }
        std::printf("  unique/game-like processor time: %s\n", spread(ratio, 2).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--open") {
        return openOnce(argc, argv, QString::fromLatin1(argv[2]), argv[3]);
    }
    if (argc >= 4 && std::string(argv[1]) == "--logs") return compareLogs(argv, argv[2], argv[3], argc > 4 ? std::stoi(argv[4]) : 5);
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
        std::istringstream text(bench::readText(said.path()));
        std::vector<double> figures;
        for (double figure = 0; text >> figure;) figures.push_back(figure);
        return figures;
    };

    std::vector<double> totals, charts, ratios;
    std::vector<std::vector<double>> switches(kPeriodStepCount);
    for (int pair = 0; pair < pairs; ++pair) {
        // Who goes first alternates, so neither always meets a warm cache.
        std::vector<double> opened, chart, period;
        if (pair % 2 == 0) {
            opened = openIn("CatchTotals");
            chart = openIn("CatchCharts");
            period = openIn("Period");
        } else {
            period = openIn("Period");
            chart = openIn("CatchCharts");
            opened = openIn("CatchTotals");
        }
        // The opening's seconds, the memory before and after, its wall seconds, then the switches.
        if (opened.empty() || chart.empty() || period.size() != 4 + kPeriodStepCount) {
            std::cerr << "a process gave too few figures\n";
            return 1;
        }
        totals.push_back(opened[0]);
        charts.push_back(chart[0]);
        ratios.push_back(totals.back() / std::max(charts.back(), 1e-6));
        for (std::size_t s = 0; s < kPeriodStepCount; ++s) switches[s].push_back(period[4 + s]);
    }
    const bench::Spread t = bench::spreadOf(totals);
    const bench::Spread c = bench::spreadOf(charts);
    const bench::Spread r = bench::spreadOf(ratios);
    std::printf("log: %llu lines; %d processes of each, in turn\n", static_cast<unsigned long long>(lines), pairs);
    std::printf("opening, processor seconds, min / median / max\n");
    std::printf("  «Итоги»           %.3f / %.3f / %.3f  (aim: 0.2)\n", t.min, t.median, t.max);
    std::printf("  «Графики улова»   %.3f / %.3f / %.3f  (reference)\n", c.min, c.median, c.max);
    std::printf("ratio «Итоги» / «Графики улова»: median %.2f (min %.2f, max %.2f)\n", r.median, r.min, r.max);
    std::printf("«Итоги», a switch of period or scope and its repaint, processor seconds, min / median / max "
                "(aim: 0.1 each)\n");
    double worst = 0;
    for (std::size_t s = 0; s < kPeriodStepCount; ++s) {
        const bench::Spread spread = bench::spreadOf(switches[s]);
        worst = std::max(worst, spread.median);
        std::printf("  %-26s %.3f / %.3f / %.3f\n", kPeriodSteps[s], spread.min, spread.median, spread.max);
    }
    return t.median <= 0.2 && worst <= 0.1 ? 0 : 1;
}
