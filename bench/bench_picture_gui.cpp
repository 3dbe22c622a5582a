// «Сохранить картинку» of the days chart of a large catch log in the real
// chart window (offscreen): the processor time of the save, and the memory
// it adds to what the window held before it (the peak while saving less
// the resident memory just before), with the picture's size. Whole
// processes, each loading the log and saving once, in turn with a reference
// build of this same program (for instance one built from an older commit);
// min / median / max of each side and the median of the per-pair ratios.
//
//   bench_picture_gui LOG REFERENCE_PROGRAM [PAIRS]
//   bench_picture_gui --open LOG          (one process of a pair)

#include "CatchCharts.h"
#include "Fish10.h"
#include "application.h"
#include "dialogs.h"
#include "process_measure.h"
#include "step_pairs.h"
#include "window_run.h"
#include "text.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kFigures[] = {"save seconds", "added MiB", "picture MiB"};

// The peak resident memory starts again from what is resident now.
bool restartPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

int openOnce(int argc, char** argv, const std::filesystem::path& log) {
    KlevoraApplication app(argc, argv);
    bench::WindowRun run;
    if (!run.open(log)) return 1;
    QTemporaryDir folder;
    const std::filesystem::path picture = kl::qt::toPath(folder.path()) / "days.png";

    std::vector<double> figures;
    QTimer::singleShot(0, [&] {
        auto* charts = qobject_cast<TCatchCharts*>(QApplication::activeModalWidget());
        if (!charts) return;
        charts->ComboBox1->setCurrentIndex(charts->ComboBox1->findText(QStringLiteral("По дням")));
        charts->repaint();
        if (!restartPeak()) {
            std::cerr << "the peak memory cannot be restarted here\n";
            charts->close();
            return;
        }
        const auto before = bench::statusKiB("VmRSS:");
        Dialogs::queueFile(kl::qt::fromPath(picture));
        const std::clock_t start = std::clock();
        charts->Button1->click();
        const double seconds = bench::cpuSince(start);
        const auto peak = bench::peakMemoryKiB();
        std::error_code error;
        const auto bytes = std::filesystem::file_size(picture, error);
        if (before && peak && !error) {
            figures = {seconds, static_cast<double>(*peak - std::min(*peak, *before)) / 1024.0,
                       static_cast<double>(bytes) / (1024.0 * 1024.0)};
        }
        charts->close();
    });
    run.window.findChild<QAction*>(QStringLiteral("CatchCharts"))->trigger();
    if (figures.size() != std::size(kFigures)) {
        std::cerr << "the picture was not saved\n";
        return 1;
    }
    for (const double figure : figures) std::printf("%.6f\n", figure);
    return 0;
}

int compare(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_picture_gui LOG REFERENCE_PROGRAM [PAIRS]\n";
        return 2;
    }
    const std::string log = std::filesystem::absolute(argv[1]).string();
    const std::string self = std::filesystem::absolute(argv[0]).string();
    const std::string reference = std::filesystem::absolute(argv[2]).string();
    const int pairs = argc > 3 ? std::max(1, std::stoi(argv[3])) : 5;
    constexpr std::size_t count = std::size(kFigures);
    std::vector<std::vector<double>> mine(count), theirs(count), ratios(count);
    for (int pair = 0; pair < pairs; ++pair) {
        const bool referenceFirst = pair % 2 == 0;
        const auto first = bench::runSteps(referenceFirst ? reference : self, log, count);
        const auto second = bench::runSteps(referenceFirst ? self : reference, log, count);
        const auto& ref = referenceFirst ? first : second;
        const auto& ours = referenceFirst ? second : first;
        for (std::size_t i = 0; i < count; ++i) {
            mine[i].push_back(ours[i]);
            theirs[i].push_back(ref[i]);
            ratios[i].push_back(ours[i] / std::max(ref[i], 1e-6));
        }
    }
    std::printf("log: %s; %d processes of each, in turn; min / median / max\n", log.c_str(), pairs);
    for (std::size_t i = 0; i < count; ++i) {
        const bench::Spread m = bench::spreadOf(mine[i]), t = bench::spreadOf(theirs[i]), r = bench::spreadOf(ratios[i]);
        std::printf("  %-12s this %.3f / %.3f / %.3f   reference %.3f / %.3f / %.3f   ratio %.3f (%.3f, %.3f)\n",
                    kFigures[i], m.min, m.median, m.max, t.min, t.median, t.max, r.median, r.min, r.max);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--open") return openOnce(argc, argv, argv[2]);
    return compare(argc, argv);
}
