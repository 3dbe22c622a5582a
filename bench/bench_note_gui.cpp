// Opening a large species note in the real notes window (offscreen): from
// choosing the species to the note painted, then one letter typed at its end
// and painted again. Two notes of the same size alternate, one process each:
// one of short lines and one of a single line of words, the two shapes that
// used to freeze the window. Processor and wall seconds, and the peak
// resident memory, as min / median / max over the processes.
//
//   bench_note_gui [MIB [PAIRS]]
//   bench_note_gui --open START_FOLDER SPECIES_ROW   (one process)

#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "FishNoteForm.h"
#include "application.h"
#include "notes_store.h"
#include "process_measure.h"
#include "reference_lists.h"
#include "window_run.h"

namespace {

constexpr int kLinesRow = 0;
constexpr int kOneLineRow = 1;

int openOnce(int argc, char** argv, const std::filesystem::path& startFolder, int row) {
    KlevoraApplication app(argc, argv);
    TFishNote window(nullptr, startFolder);
    window.show();
    QApplication::processEvents();

    const auto wallStart = std::chrono::steady_clock::now();
    std::clock_t start = std::clock();
    window.ListBox1->setCurrentRow(row);
    window.Memo1->repaint();
    const double openCpu = bench::cpuSince(start);
    const double openWall = bench::secondsSince(wallStart);

    window.Memo1->moveCursor(QTextCursor::End);
    start = std::clock();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(window.Memo1, &press);
    QApplication::sendEvent(window.Memo1, &release);
    window.Memo1->repaint();
    const double typeCpu = bench::cpuSince(start);

    std::printf("%.6f %.6f %.6f %llu\n", openCpu, openWall, typeCpu,
                static_cast<unsigned long long>(bench::peakMemoryKiB().value_or(0)));
    return 0;
}

// A note as the window stores it (Windows-1251, CR LF) of about `bytes`.
void writeNote(const std::filesystem::path& path, std::uint64_t bytes, bool lines) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(7);
    std::string chunk;
    std::uint64_t written = 0;
    int column = 0;
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < (1 << 16)) {
            const unsigned pick = random() % 8;
            if (pick == 0) {
                chunk += ' ';
            } else {
                chunk += static_cast<char>(0xE0 + random() % 32);  // а..я
            }
            if (lines && ++column == 60) {
                chunk += "\r\n";
                column = 0;
            }
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        written += chunk.size();
    }
}

struct Figures {
    std::vector<double> openCpu, openWall, typeCpu, peakMiB;
};

void printSpread(const char* what, const std::vector<double>& values, const char* unit) {
    const bench::Spread s = bench::spreadOf(values);
    std::printf("  %-26s %8.3f / %8.3f / %8.3f %s\n", what, s.min, s.median, s.max, unit);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--open") return openOnce(argc, argv, argv[2], std::stoi(argv[3]));
    const std::uint64_t mib = argc > 1 ? std::stoull(argv[1]) : 100;
    const int pairs = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;

    const auto start =
        std::filesystem::temp_directory_path() / ("bench-note-gui-" + std::to_string(std::random_device{}()));
    const auto species = [](int row) { return kl::speciesList()[static_cast<std::size_t>(row)]; };
    writeNote(kl::notePath(start, species(kLinesRow)), mib << 20, true);
    writeNote(kl::notePath(start, species(kOneLineRow)), mib << 20, false);

    Figures lines, oneLine;
    const auto run = [&](int row, Figures& into) {
        bench::TempFile said("bench-note-out");
        const std::string command = bench::quoted(bench::selfPath(argv[0])) + " --open " +
                                    bench::quoted(start.string()) + " " + std::to_string(row) + " >" +
                                    bench::quoted(said.str()) + " 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::cerr << command << " failed\n";
            std::exit(1);
        }
        std::istringstream text(bench::readText(said.path()));
        double openCpu = 0, openWall = 0, typeCpu = 0, peakKiB = 0;
        text >> openCpu >> openWall >> typeCpu >> peakKiB;
        into.openCpu.push_back(openCpu);
        into.openWall.push_back(openWall);
        into.typeCpu.push_back(typeCpu);
        into.peakMiB.push_back(peakKiB / 1024);
    };
    for (int pair = 0; pair < pairs; ++pair) {
        // Who goes first alternates, so neither always meets a warm cache.
        if (pair % 2 == 0) {
            run(kLinesRow, lines);
            run(kOneLineRow, oneLine);
        } else {
            run(kOneLineRow, oneLine);
            run(kLinesRow, lines);
        }
    }
    std::filesystem::remove_all(start);

    std::printf("notes of %llu MiB; %d processes of each, in turn; min / median / max\n",
                static_cast<unsigned long long>(mib), pairs);
    for (const auto& [name, f] : {std::pair<const char*, const Figures&>{"short lines", lines},
                                  std::pair<const char*, const Figures&>{"one line of words", oneLine}}) {
        std::printf("%s\n", name);
        printSpread("open, processor", f.openCpu, "s");
        printSpread("open, wall", f.openWall, "s");
        printSpread("one letter typed, processor", f.typeCpu, "s");
        printSpread("peak resident memory", f.peakMiB, "MiB");
    }
    return 0;
}
