// Opening a million-line catch log in the real main window (offscreen): the
// time from the chosen file to the filled window, and the peak memory, the
// latter also without what the toolkit takes before any log is opened.
//
//   bench_load_gui [LINES [LOG]]
//
// LOG is a log of LINES lines made beforehand by make_fishlog, so that
// alternating runs of several sizes need not write it each time.

#include "Fish10.h"
#include "app_state.h"
#include "application.h"
#include "dialogs.h"
#include "process_measure.h"
#include "synthetic_log.h"
#include "text.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <ctime>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;

    // Written in slices so that the generator's own memory stays small next to the window's.
    bench::TempFile made("bench-load-gui");
    const std::filesystem::path logPath = argc > 2 ? std::filesystem::path(argv[2]) : made.path();
    if (argc <= 2) {
        std::ofstream out(made.path(), std::ios::binary);
        constexpr std::uint64_t kSlice = 50000;
        for (std::uint64_t done = 0; done < lines; done += kSlice) {
            const std::string bytes = bench::makeSyntheticLog(std::min(kSlice, lines - done), 7 + done);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }
    const auto fileBytes = std::filesystem::file_size(logPath);

    KlevoraApplication app(argc, argv);
    Dialogs::setTestMode(true);
    TForm1 window;
    window.show();
    QApplication::processEvents();
    const std::uint64_t baseline = bench::peakMemoryKiB().value_or(0);

    Dialogs::queueFile(kl::qt::fromPath(logPath));
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    window.findChild<QAction*>(QStringLiteral("Open"))->trigger();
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
              << "query selecting all " << selected << " catches, to the filled window: " << querySeconds << " s\n";
    return 0;
}
