// The finder window's search over a large folder tree in the real program
// (offscreen): the wall-clock seconds from «Искать» to the end of the search,
// for a name found in a few folders and for a name found in every folder,
// where every path found passes from the search to the window's list. Whole
// processes, each opening the finder once from the menu, in turn with a
// reference build of this same program (for instance one built from an older
// commit); min / median / max of each and the median of the per-pair ratios.
// Wall-clock, not processor time: the search may share its work between
// threads, and what the player waits for is the clock.
//
//   bench_find_gui --make FOLDER [FOLDERS]          builds the tree (default 20000 folders)
//   bench_find_gui FOLDER REFERENCE_PROGRAM [PAIRS]
//   bench_find_gui --open FOLDER                    (one process of a pair)

#include "FindFishlogFile.h"
#include "application.h"
#include "step_pairs.h"
#include "text.h"
#include "window_run.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kSteps[] = {"Fishlog.txt (few found)", "every.txt (one in every folder)"};
constexpr std::size_t kStepCount = std::size(kSteps);
const char* const kNames[kStepCount] = {"Fishlog.txt", "every.txt"};

// Twenty top folders of player folders, each holding a few other files and
// every.txt; one player folder in two thousand also holds Fishlog.txt.
int makeTree(const fs::path& root, std::size_t folders) {
    for (std::size_t i = 0; i < folders; ++i) {
        const fs::path folder = root / ("top" + std::to_string(i % 20)) / ("Игрок " + std::to_string(i));
        fs::create_directories(folder);
        for (int file = 0; file < 4; ++file) std::ofstream(folder / ("file" + std::to_string(file) + ".dat"));
        std::ofstream(folder / "every.txt");
        if (i % 2000 == 7) std::ofstream(folder / "Fishlog.txt");
    }
    std::cout << "made " << folders << " folders under " << root.string() << "\n";
    return 0;
}

int searchOnce(int argc, char** argv, const fs::path& folder) {
    KlevoraApplication app(argc, argv);
    bench::WindowRun run;
    std::vector<double> figures;
    QTimer::singleShot(0, [&] {
        auto* finder = qobject_cast<TFindFishlog*>(QApplication::activeModalWidget());
        if (!finder) return;
        finder->Edit1->setText(kl::qt::fromPath(folder));
        for (const char* name : kNames) {
            finder->Edit2->setText(QString::fromUtf8(name));
            const auto start = std::chrono::steady_clock::now();
            finder->Button1->click();
            figures.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (finder->Memo1->blockCount() < 2) figures.clear();  // found nothing: not the tree we meant
        }
        finder->close();
    });
    run.window.findChild<QAction*>(QStringLiteral("FindFishlogFile"))->trigger();
    return bench::printSteps(figures, kStepCount, "the finder did not open or found nothing");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0) {
        return makeTree(fs::absolute(argv[2]), argc > 3 ? std::stoull(argv[3]) : 20000);
    }
    return bench::stepsMain(argc, argv, kSteps, "bench_find_gui", searchOnce, "wall-clock seconds");
}
