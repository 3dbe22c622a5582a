#include "args.h"
#include "commands.h"
#include "printable.h"

#include "file_io.h"
#include "file_search.h"
#include "platform_folders.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace fishlog {
namespace {

// Nobody reads the paths any more: the rest of the search would be in vain.
struct OutputGone {};

// The paths read in full however the folder was typed, as the finder window
// lists them: a relative folder is joined to the working folder and its "."
// and ".." steps are taken by name. A folder typed in full stays as typed.
std::string fullFolder(const std::string& folder) {
    const std::filesystem::path typed = kl::utf8ToPath(folder);
    if (typed.is_absolute()) return folder;
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(typed, failed);
    if (failed) return folder;
    return kl::pathToUtf8(full.lexically_normal());
}

}  // namespace

int runFind(const Args& args) {
    std::vector<std::string> positional;
    for (const std::string& arg : args) {
        positional.push_back(plainArgument(arg));
    }
    if (positional.empty()) throw UsageError("не указана папка для поиска");
    if (positional.size() > 2) throw UsageError("лишний параметр '" + positional[2] + "'");
    // The window refuses an empty folder or name with its prompt; here it is a wrong command line.
    const std::string& folder = positional[0];
    if (folder.empty()) throw UsageError("пустой путь для поиска");
    const std::string name = positional.size() > 1 ? positional[1] : std::string("Fishlog.txt");
    if (name.empty()) throw UsageError("пустое имя файла");

    // The window shows an empty list for a mistyped folder; a script would
    // take that for "no log there", so it is an error here.
    if (!kl::isFolder(kl::folderPrefix(folder))) {
        printError("fishlog find: '" + folder + "' — такой папки нет");
        return kDataError;
    }
    // Each path goes out as soon as it is found, as the window's list grows.
    try {
        kl::SearchFolder(fullFolder(folder), name, [](const std::string& path) {
            // A name may hold a line end: escaped, one path is always one line.
            std::cout << printablePath(path) << '\n' << std::flush;
            if (outputFailed()) throw OutputGone{};
        });
    } catch (const OutputGone&) {
        // main reports the failed output.
    }
    return kDone;
}

}  // namespace fishlog
