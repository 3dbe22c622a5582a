/*
 * Tells whether a log merely grew since it was last read. The constructor keeps the first and last
 * bytes of the load; check() compares the size, then both windows, and only then reads what was
 * added. The count and the windows move together, and only when whole lines arrived, since the
 * next check relies on their agreeing.
 */
#include "log_follow.h"

#include <fstream>
#include <system_error>

namespace kl {
namespace {

// Reads up to count bytes at offset; fewer when the file ends first.
bool readAt(std::ifstream& in, std::uint64_t offset, std::size_t count, std::string& out) {
    out.resize(count);
    // An earlier read that hit the end leaves failbit set, and seekg would then fail.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!in) return false;
    in.read(out.data(), static_cast<std::streamsize>(count));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

}  // namespace

LogFollow::LogFollow(std::filesystem::path path, std::string_view loaded)
    : path_(std::move(path)),
      consumed_(loaded.size()),
      openLastLine_(!loaded.empty() && loaded.back() != '\n'),
      head_(loaded.substr(0, kWindow)) {
    remember(loaded);
}

void LogFollow::remember(std::string_view tail) {
    if (tail.size() >= kWindow) {
        tail_.assign(tail.substr(tail.size() - kWindow));
        return;
    }
    tail_.append(tail);
    if (tail_.size() > kWindow) tail_.erase(0, tail_.size() - kWindow);
}

LogCheck LogFollow::check() {
    std::error_code ec;
    if (std::filesystem::is_directory(path_, ec)) return {LogChange::Vanished, {}};
    std::ifstream in(path_, std::ios::binary);
    if (!in) return {LogChange::Vanished, {}};
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    if (end < 0) return {LogChange::Vanished, {}};
    const auto size = static_cast<std::uint64_t>(end);
    if (size < consumed_) return {LogChange::Shrunk, {}};

    std::string seen;
    if (!readAt(in, 0, head_.size(), seen)) return {LogChange::Vanished, {}};
    if (seen.size() < head_.size()) return {LogChange::Shrunk, {}};
    if (seen != head_) return {LogChange::Rewritten, {}};
    // The tail window ends at consumed_: with 10000 bytes read and a full window, it starts at
    // 5904.
    if (!readAt(in, consumed_ - tail_.size(), tail_.size(), seen)) return {LogChange::Vanished, {}};
    if (seen.size() < tail_.size()) return {LogChange::Shrunk, {}};
    if (seen != tail_) return {LogChange::Rewritten, {}};

    if (size == consumed_) return {LogChange::Unchanged, {}};
    if (openLastLine_) return {LogChange::Rewritten, {}};

    // The file may grow further while it is read; whatever is read is used.
    std::string added;
    if (!readAt(in, consumed_, static_cast<std::size_t>(size - consumed_), added)) return {LogChange::Vanished, {}};
    const auto lastEnd = added.rfind('\n');
    // An unfinished line stays uncounted, so the next check reads it again from its start.
    if (lastEnd == std::string::npos) return {LogChange::Unchanged, {}};
    added.resize(lastEnd + 1);

    consumed_ += added.size();
    // A short log's head is still filling: 1000 bytes held and 5000 added takes 3096 of them.
    if (head_.size() < kWindow) head_.append(std::string_view(added).substr(0, kWindow - head_.size()));
    remember(added);
    return {LogChange::Grown, std::move(added)};
}

}  // namespace kl
