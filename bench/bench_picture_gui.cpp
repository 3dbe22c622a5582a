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

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kFigures[] = {"save, processor s", "memory added, MiB", "picture, MiB"};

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
        charts->kindChooser->setCurrentIndex(charts->kindChooser->findText(QStringLiteral("По дням")));
        charts->repaint();
        if (!restartPeak()) {
            std::cerr << "the peak memory cannot be restarted here\n";
            charts->close();
            return;
        }
        const auto before = bench::statusKiB("VmRSS:");
        Dialogs::queueFile(kl::qt::fromPath(picture));
        const std::clock_t start = std::clock();
        charts->saveButton->click();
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
    return bench::printSteps(figures, std::size(kFigures), "the picture was not saved");
}

}  // namespace

int main(int argc, char** argv) {
    return bench::stepsMain(argc, argv, kFigures, "bench_picture_gui", openOnce, "figures");
}
