#include "safe_save.h"

#include "errors.h"
#include "file_io.h"
#include "safe_save_platform.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <utility>

namespace kl {
namespace safe_save {
namespace {

constexpr std::string_view kPrefix = ".klevora-save-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kRandomChars = 8;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

std::atomic<TemporaryFileHook> hook{nullptr};

}  // namespace

void failSave(const std::filesystem::path& path, const char* reason) {
    throw FileError("Не удается записать файл " + pathForMessage(path) + ": " + reason);
}

// A leading point keeps the file out of folder listings for the moment it
// exists; the prefix and suffix tell it, and only it, for ours.
std::string temporaryName() {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string name(kPrefix);
    for (std::size_t i = 0; i < kRandomChars; ++i) name += kLetters[pick(random)];
    name += kSuffix;
    return name;
}

bool isTemporaryName(std::string_view name) {
    if (name.size() != kPrefix.size() + kRandomChars + kSuffix.size()) return false;
    if (name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
    const std::string_view random = name.substr(kPrefix.size(), kRandomChars);
    return std::all_of(random.begin(), random.end(),
                       [](char c) { return kLetters.find(c) != std::string_view::npos; });
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

void temporaryFileWritten(const std::filesystem::path& temporary) {
    if (const TemporaryFileHook call = hook.load()) call(temporary);
}


}  // namespace safe_save

SaveWriter::SaveWriter(const std::filesystem::path& path) : save_(safe_save::beginSaveOnThisSystem(path)) {}
SaveWriter::~SaveWriter() = default;
SaveWriter::SaveWriter(SaveWriter&&) noexcept = default;
SaveWriter& SaveWriter::operator=(SaveWriter&&) noexcept = default;

// The save that failed removes what it made at once, not when the writer goes.
void SaveWriter::fail() {
    failed_ = std::current_exception();
    save_.reset();
}

// Small pieces gather into one write; a large one goes on as it is, once
// the first part has reached the file (where a test's hook may stop it).
void SaveWriter::gather(std::string_view bytes) {
    while (!bytes.empty()) {
        if (pending_.empty() && bytes.size() >= safe_save::kWritePiece) {
            const std::size_t part = handedOn_ ? bytes.size() : safe_save::kWritePiece;
            save_->write(bytes.substr(0, part));
            handedOn_ = true;
            bytes.remove_prefix(part);
            continue;
        }
        if (pending_.capacity() < safe_save::kWritePiece) pending_.reserve(safe_save::kWritePiece);
        const std::size_t part = std::min(bytes.size(), safe_save::kWritePiece - pending_.size());
        pending_.append(bytes.substr(0, part));
        bytes.remove_prefix(part);
        if (pending_.size() == safe_save::kWritePiece) {
            save_->write(pending_);
            handedOn_ = true;
            pending_.clear();
        }
    }
}

void SaveWriter::write(std::string_view bytes) {
    if (failed_) std::rethrow_exception(failed_);
    try {
        gather(bytes);
    } catch (...) {
        fail();
        throw;
    }
}

void SaveWriter::commit() {
    if (failed_) std::rethrow_exception(failed_);
    try {
        if (!pending_.empty()) save_->write(pending_);
        pending_.clear();
        save_->commit();
    } catch (...) {
        fail();
        throw;
    }
}

void saveFile(const std::filesystem::path& path, std::string_view bytes) {
    SaveWriter writer(path);
    writer.write(bytes);
    writer.commit();
}

void setTemporaryFileHook(TemporaryFileHook call) { safe_save::hook.store(call); }

}  // namespace kl
