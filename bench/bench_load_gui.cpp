// Opening a million-line catch log in the real main window (offscreen): the
// time from the chosen file to the filled window, and the peak memory, the
// latter also without what the toolkit takes before any log is opened; then
// what a repaint of the window costs and what opening the record window of
// the first line's species costs.
//
//   bench_load_gui [LINES [LOG]]
//   bench_load_gui --long-field MIB [LINES [RUNS]]
//
// LOG is a log of LINES lines made beforehand by make_fishlog, so that
// alternating runs of several sizes need not write it each time. The second
// form compares, in alternating runs of this program, a log whose first line
// holds a bait of MIB MiB with the same log without it.

#include "Fish10.h"
#include "app_state.h"
#include "application.h"
#include "dialogs.h"
#include "process_measure.h"
#include "window_run.h"
#include "reference_lists.h"
#include "synthetic_log.h"
#include "text.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

void writeLog(const std::filesystem::path& path, std::uint64_t lines, std::size_t longBytes) {
    std::ofstream out(path, std::ios::binary);
    constexpr std::uint64_t kSlice = 50000;
    for (std::uint64_t done = 0; done < lines; done += kSlice) {
        std::string bytes = bench::makeSyntheticLog(std::min(kSlice, lines - done), 7 + done);
        if (done == 0) bytes = bench::withRecordFirstLine(std::move(bytes), longBytes);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// Runs of this program over a log with one huge field and over the same log
// without it, alternating, each figure's spread and the ratio run by run.
int compareLongField(const char* argv0, std::size_t mib, std::uint64_t lines, int runs) {
    bench::TempFile plain("bench-gui-plain"), huge("bench-gui-long-field"), out("bench-gui-out");
    writeLog(plain.path(), lines, 0);
    writeLog(huge.path(), lines, mib << 20);
    std::cout << "logs: " << lines << " lines; the first line's bait " << mib << " MiB in one of them ("
              << std::filesystem::file_size(huge.path()) / (1024.0 * 1024.0) << " MiB against "
              << std::filesystem::file_size(plain.path()) / (1024.0 * 1024.0) << " MiB)\n";
    const char* names[] = {"chosen file to filled window (s)", "processor time of it (s)", "one repaint (s)",
                           "record window opened and painted (s)"};
    std::vector<double> figures[2][4];
    for (int run = 0; run < runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            const bench::TempFile& log = which == 0 ? plain : huge;
            const std::string command = bench::quoted(bench::selfPath(argv0)) + " " + std::to_string(lines) + " " +
                                        bench::quoted(log.str()) + " >" + bench::quoted(out.str()) + " 2>&1";
            if (std::system(command.c_str()) != 0) {
                std::cerr << "a run failed:\n" << bench::readText(out.path());
                return 1;
            }
            std::istringstream text(bench::readText(out.path()));
            std::string line;
            while (std::getline(text, line)) {
                if (line.rfind("figures ", 0) != 0) continue;
                std::istringstream values(line.substr(8));
                for (auto& figure : figures[which]) {
                    double value = 0;
                    values >> value;
                    figure.push_back(value);
                }
            }
        }
    }
    for (int f = 0; f < 4; ++f) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < figures[0][f].size(); ++i) ratios.push_back(figures[1][f][i] / figures[0][f][i]);
        const bench::Spread a = bench::spreadOf(figures[0][f]), b = bench::spreadOf(figures[1][f]),
                            r = bench::spreadOf(ratios);
        std::cout << names[f] << "\n  without: median " << a.median << ", min " << a.min << ", max " << a.max
                  << "\n  with:    median " << b.median << ", min " << b.min << ", max " << b.max
                  << "\n  ratio:   median " << r.median << ", min " << r.min << ", max " << r.max << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && std::string(argv[1]) == "--long-field") {
        return compareLongField(argv[0], std::stoull(argv[2]), argc > 3 ? std::stoull(argv[3]) : 1000000,
                                argc > 4 ? std::stoi(argv[4]) : 5);
    }
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;

    // Written in slices so that the generator's own memory stays small next to the window's.
    bench::TempFile made("bench-load-gui");
    const std::filesystem::path logPath = argc > 2 ? std::filesystem::path(argv[2]) : made.path();
    if (argc <= 2) writeLog(made.path(), lines, 0);
    const auto fileBytes = std::filesystem::file_size(logPath);

    KlevoraApplication app(argc, argv);
    bench::WindowRun run;
    TForm1& window = run.window;
    const std::uint64_t baseline = bench::peakMemoryKiB().value_or(0);

    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    run.chooseOpen(logPath);
    // Painted once with the data, as the user first sees it.
    window.repaint();
    QApplication::processEvents();
    const double seconds = bench::secondsSince(start);
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const std::uint64_t peak = bench::peakMemoryKiB().value_or(0);

    const int rows = window.loadColumn(kl::Field::FishName)->count();
    const int summary = window.findChild<QListWidget*>(QStringLiteral("ListBox11"))->count();
    if (rows != static_cast<int>(lines) || summary != 126 || Dialogs::shown().size() != 1) {
        std::cerr << "the window was not filled: " << rows << " rows, " << summary << " summary lines\n";
        return 1;
    }
    const std::uint64_t added = peak > baseline ? peak - baseline : 0;

    // As a window passing over it makes the main window do; the first rows,
    // where a long field of the bench's logs stands, are in sight.
    constexpr int kRepaints = 5;
    const auto repaintStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepaints; ++i) window.repaint();
    const double repaintSeconds = bench::secondsSince(repaintStart) / kRepaints;

    // The record window of the first line's species, shown and painted once.
    std::string firstName;
    std::getline(std::ifstream(logPath, std::ios::binary), firstName, ':');
    const int species = kl::speciesIndex(firstName);
    double recordSeconds = 0;
    if (species >= 0) {
        window.findChild<QListWidget*>(QStringLiteral("ListBox12"))->setCurrentRow(species);
        QTimer::singleShot(0, [] {
            if (QWidget* shown = QApplication::activeModalWidget()) {
                shown->repaint();
                shown->close();
            }
        });
        const auto recordStart = std::chrono::steady_clock::now();
        window.ListBox12Click();
        recordSeconds = bench::secondsSince(recordStart);
    }

    // A selection of every catch: the largest the window can be asked to show.
    window.findChild<QLineEdit*>(QStringLiteral("MaxWeight"))->setText(QStringLiteral("9999999"));
    const auto queryStart = std::chrono::steady_clock::now();
    window.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    window.repaint();
    QApplication::processEvents();
    const double querySeconds = bench::secondsSince(queryStart);
    const int selected = window.selectColumn(kl::Field::FishName)->count();

    std::cout << "log: " << lines << " lines, " << fileBytes / (1024.0 * 1024.0) << " MiB\n"
              << "chosen file to filled window: " << seconds << " s (processor time " << cpuSeconds
              << " s; the wall time includes waiting whenever the machine is busy)\n"
              << "peak memory of the program: " << bench::kibText(peak) << " (" << bench::ratioText(peak, fileBytes)
              << " x file)\n"
              << "of it for the log: " << bench::kibText(added) << " (" << bench::ratioText(added, fileBytes)
              << " x file)\n"
              << "query selecting all " << selected << " catches, to the filled window: " << querySeconds << " s\n"
              << "one repaint of the filled window: " << repaintSeconds << " s\n"
              << "record window of the first line's species, opened and painted: " << recordSeconds << " s\n"
              << "figures " << seconds << ' ' << cpuSeconds << ' ' << repaintSeconds << ' ' << recordSeconds << '\n';
    return 0;
}
