#include "commands.h"

#include "file_io.h"
#include "file_search.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace fishlog {

int runFind(const Args& args) {
    if (args.empty()) throw UsageError("не указана папка для поиска");
    if (args.size() > 2) throw UsageError("лишний параметр '" + args[2] + "'");
    // The window refuses an empty folder or name with its prompt; here it is a wrong command line.
    if (args[0].empty()) throw UsageError("пустой путь для поиска");
    const std::string name = args.size() > 1 ? args[1] : std::string("Fishlog.txt");
    if (name.empty()) throw UsageError("пустое имя файла");
    // The window's search quietly finds nothing in a folder that is not
    // there; a script is better told, so that a typo is not taken for "no log".
    std::error_code error;
    if (!std::filesystem::is_directory(kl::utf8ToPath(kl::folderPrefix(args[0])), error)) {
        printError("fishlog find: нет такой папки: " + args[0]);
        return kDataError;
    }
    // Each path goes out as soon as it is found, as the window's list grows.
    kl::SearchFolder(args[0], name, [](const std::string& path) { std::cout << path << '\n' << std::flush; });
    return kDone;
}

}  // namespace fishlog
