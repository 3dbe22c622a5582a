#include "commands.h"

#include "catch_log.h"
#include "file_io.h"

namespace fishlog {

std::optional<LoadedLog> loadLog(const std::string& path) {
    LoadedLog log;
    try {
        kl::loadCatchLog(kl::utf8ToPath(path), log.store, log.tally);
    } catch (const kl::CannotOpenFile& e) {
        printError(e.what());  // a notice in the window, printed as it stands
        return std::nullopt;
    }
    return log;
}

}  // namespace fishlog
