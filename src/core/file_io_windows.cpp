#ifdef _WIN32

#include "file_io.h"

#include "errors.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <system_error>

namespace kl {

LogSource LogSource::open(const std::filesystem::path& path, Accept accept) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) throw CannotOpenFile();
    const bool regular = std::filesystem::is_regular_file(status);
    if (!regular && !(accept == Accept::FilesAndStreams && std::filesystem::is_fifo(status))) throw CannotOpenFile();
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) throw CannotOpenFile();
    LogSource source;
    source.handle_ = file;
    source.regular_ = regular;
    if (regular) {
        struct _stat64 info;
        if (_fstat64(_fileno(file), &info) != 0) throw CannotOpenFile();
        source.size_ = static_cast<std::uint64_t>(info.st_size);
    }
    return source;
}

LogSource LogSource::standardInput() {
    _setmode(_fileno(stdin), _O_BINARY);
    LogSource source;
    source.handle_ = stdin;
    source.owned_ = false;
    return source;
}

LogSource::~LogSource() {
    if (handle_ && owned_) std::fclose(static_cast<FILE*>(handle_));
}

std::size_t LogSource::read(char* into, std::size_t max) {
    if (reader_) return reader_(into, max);
    FILE* file = static_cast<FILE*>(handle_);
    const std::size_t got = std::fread(into, 1, max, file);
    if (got == 0 && std::ferror(file)) throw CannotOpenFile();
    return got;
}

void LogSource::seek(std::uint64_t offset) {
    if (_fseeki64(static_cast<FILE*>(handle_), static_cast<long long>(offset), SEEK_SET) != 0) throw CannotOpenFile();
}

}  // namespace kl

#endif  // _WIN32
