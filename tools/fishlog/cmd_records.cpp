#include "args.h"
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
    OptionValues values(args);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--player") {
            player = values.take(i, 1)[0];
        } else if (isOptionLike(args[i])) {
            unknownOption(args[i]);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty()) throw UsageError("не указан журнал улова");
    if (positional.size() < 2) throw UsageError("не указан файл книги");
    if (positional.size() > 2) throw UsageError("лишний параметр '" + positional[2] + "'");
    plainArgument(positional[1]);
    if (positional[1].empty()) throw UsageError("пустое имя файла книги");

    const auto logPath = kl::utf8ToPath(positional[0]);
    const auto output = kl::utf8ToPath(positional[1]);
    // The workbook needs the records only: no row is kept.
    kl::CatchTally tally;
    if (!tallyLog(positional[0], tally)) return kDataError;
    // The window takes the name from the folder it opened the log in, which is
    // a real folder: "./Fishlog.txt" names the folder it was run in, never ".".
    const std::string name =
        player ? *player
               : kl::playerNameFromFolder(std::filesystem::absolute(logPath).lexically_normal().parent_path());
    try {
        kl::saveRecordsWorkbook(output, name, tally.records());
    } catch (const kl::FileError&) {
        printError(std::string(kl::kRecordsNotSavedMessage));
        return kDataError;
    }
    return kDone;
}

}  // namespace fishlog
