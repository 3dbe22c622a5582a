#include "commands.h"

#include "file_io.h"
#include "records_sheet.h"
#include "records_workbook.h"

#include <filesystem>
#include <optional>

namespace fishlog {

int runRecords(const Args& args) {
    std::vector<std::string> positional;
    std::optional<std::string> player;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--player") {
            if (i + 1 >= args.size()) throw UsageError("не указано имя игрока после --player");
            if (player) throw UsageError("параметр --player указан дважды");
            player = args[++i];
        } else if (args[i].size() > 2 && args[i].starts_with("--")) {
            throw UsageError("неизвестный параметр '" + args[i] + "'");
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty()) throw UsageError("не указан журнал улова");
    if (positional.size() < 2) throw UsageError("не указан файл книги");
    if (positional.size() > 2) throw UsageError("лишний параметр '" + positional[2] + "'");

    const auto logPath = kl::utf8ToPath(positional[0]);
    const auto output = kl::utf8ToPath(positional[1]);
    const auto log = loadLog(positional[0]);
    if (!log) return kDataError;
    // The window takes the name from the folder it opened the log in.
    const std::string name =
        player ? *player : kl::playerNameFromFolder(std::filesystem::absolute(logPath).parent_path());
    try {
        kl::saveRecordsWorkbook(output, name, log->tally.records());
    } catch (const kl::FileError& e) {
        printError(e.what());
        return kDataError;
    }
    return kDone;
}

}  // namespace fishlog
