// Writes a synthetic catch log: make_fishlog LINES FILE [SEED]

#include "synthetic_log.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

// Builds the whole log in memory before opening the file, so memory use grows with LINES; exits 2
// when arguments are missing.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "Использование: make_fishlog СТРОК ФАЙЛ [ЗЕРНО]\n";
        return 2;
    }
    const auto lines = std::strtoull(argv[1], nullptr, 10);
    const auto seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const std::string log = bench::makeSyntheticLog(lines, seed);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
    // Catches a failed open too, since writing to an unopened stream sets its error state.
    if (!out) {
        std::cerr << "Не удается записать " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
