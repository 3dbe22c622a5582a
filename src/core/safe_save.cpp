#include "safe_save.h"

#include "errors.h"
#include "file_io.h"
#include "safe_save_platform.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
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

namespace {

const char* unreachable(Fault fault) {
    switch (fault) {
    case Fault::IsFolder:
        return kIsFolder;
    case Fault::LinkLoop:
        return kLinkLoop;
    case Fault::ForeignLink:
        return kForeignLink;
    case Fault::DanglingLink:
        return kDanglingLink;
    default:
        return kFolderClosed;
    }
}

// Why a file the user may not write, or cannot open to write, is refused.
const char* notWritable(Fault fault) {
    switch (fault) {
    case Fault::ReadOnlyDisk:
        return kReadOnlyDisk;
    case Fault::Busy:
        return kInUse;
    case Fault::Changed:
        return kReplaceFailed;
    default:
        return kNoWriteRight;
    }
}

const char* writeFailure(Fault fault) {
    if (fault == Fault::ReadOnlyDisk) return kReadOnlyDisk;
    return fault == Fault::NoSpace ? kNoSpace : kWriteFailed;
}

const char* notReserved(Fault fault) {
    switch (fault) {
    case Fault::NoSpace:
        return kNoSpace;
    case Fault::TooLarge:
        return kTooLarge;
    default:
        return kCannotReserve;
    }
}

}  // namespace

// One save, streamed: the checks and the temporary file come first, the
// text follows as it is made, and commit() puts it in the target's place.
// The destructor of a save not committed, or failed, removes what it made.
class CarefulSave {
public:
    explicit CarefulSave(const std::filesystem::path& path);
    ~CarefulSave() { steps_->removeTemporary(); }
    CarefulSave(const CarefulSave&) = delete;
    CarefulSave& operator=(const CarefulSave&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    enum class Mode {
        Replace,           // the temporary file takes the target's name
        InPlace,           // the temporary file's text is written over the target
        InPlaceFromMemory  // no temporary file: the text is held until commit
    };

    void writeOut(std::string_view bytes);
    void hold(std::string_view bytes);
    bool mayWriteInPlaceForSpace(std::uint64_t more) const;
    void takeBackFromTemporary();
    void openInPlace(std::uint64_t size);
    void finishInPlace(std::uint64_t size);
    void writeInPlaceFromMemory();
    void copyFromTemporary();
    [[noreturn]] void discard(const char* reason);

    std::filesystem::path path_;
    std::unique_ptr<SaveSteps> steps_;
    Target target_;
    Mode mode_ = Mode::Replace;
    std::string temporary_;  // the temporary file's name, for the hook
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;
    static constexpr std::uint64_t kWriteBehind = std::uint64_t{8} << 20;
    bool temporaryWritten_ = false;
    std::string memory_;
    bool shortOfSpace_ = false;  // in place for want of room for a temporary file
};

CarefulSave::CarefulSave(const std::filesystem::path& path) : path_(path), steps_(stepsOfThisSystem()) {
    if (const Fault fault = steps_->resolve(path); fault != Fault::None) failSave(path, unreachable(fault));
    target_ = steps_->inspect();
    if (target_.exists) {
        if (target_.folder) failSave(path, kIsFolder);
        if (!target_.regular) failSave(path, kNotAFile);
        // Checked against the rights the process acts with: a file the user
        // may not write is not theirs to replace, even where the folder would
        // let a rename through.
        if (target_.writable != Fault::None) failSave(path, notWritable(target_.writable));
        // Replacing one name of several would split the file from its other
        // names; a program that lets others write the file keeps working on
        // it, and replaced, it would go on with the old file, or hold the
        // name so it cannot be replaced. The text is put together in a
        // temporary file and then written in place.
        if (target_.links > 1 || target_.openElsewhere) mode_ = Mode::InPlace;
    }
    // Only a save that goes ahead touches the folder.
    steps_->removeLeftovers();

    Fault fault = Fault::NameTaken;
    for (int attempt = 0; attempt < 100 && fault == Fault::NameTaken; ++attempt) {
        temporary_ = temporaryName();
        fault = steps_->createTemporary(temporary_, target_.exists);
    }
    if (fault != Fault::None) {
        temporary_.clear();
        if (fault == Fault::NameTaken) failSave(path, kFolderClosed);
        // No room for a temporary file: what fits in the old file's own
        // blocks is still written there (see mayWriteInPlaceForSpace).
        if (target_.exists && fault == Fault::NoSpace) {
            mode_ = Mode::InPlaceFromMemory;
            shortOfSpace_ = true;
            return;
        }
        // A folder closed to new files, or a text bound for the file in
        // place anyway: the text waits in memory.
        if (target_.exists && (fault == Fault::Denied || mode_ == Mode::InPlace)) {
            mode_ = Mode::InPlaceFromMemory;
            return;
        }
        if (fault == Fault::ReadOnlyDisk) failSave(path, kReadOnlyDisk);
        failSave(path, fault == Fault::NoSpace ? kNoSpace : kFolderClosed);
    }
    if (target_.exists && mode_ == Mode::Replace && !steps_->carryOverBeforeReplace()) discard(kWriteFailed);
}

void CarefulSave::write(std::string_view bytes) {
    if (mode_ == Mode::InPlaceFromMemory) {
        hold(bytes);
        return;
    }
    writeOut(bytes);
}

void CarefulSave::commit() {
    if (mode_ == Mode::InPlaceFromMemory) {
        writeInPlaceFromMemory();
        return;
    }
    // An empty text still makes its file, and the hook sees it.
    if (!temporaryWritten_) writeOut({});
    if (mode_ == Mode::InPlace) {
        copyFromTemporary();
        return;
    }
    if (const Fault fault = steps_->flushTemporary(); fault != Fault::None) {
        // A file system that allots blocks late finds the disk full only now.
        if (fault == Fault::NoSpace && mayWriteInPlaceForSpace(0)) {
            takeBackFromTemporary();
            writeInPlaceFromMemory();
            return;
        }
        discard(writeFailure(fault));
    }
    const Fault replaced = steps_->replaceTarget();
    if (replaced == Fault::None) {
        steps_->afterReplace();
        return;
    }
    // A sticky folder (such as /tmp) lets anyone add a file but replace
    // only their own: another user's file they may write is written in
    // place, as in a folder closed to new files.
    if (target_.exists && replaced == Fault::Denied) {
        copyFromTemporary();
        return;
    }
    // Another program may have opened it since it was looked at.
    discard(replaced == Fault::Busy ? kInUse : kReplaceFailed);
}

void CarefulSave::writeOut(std::string_view bytes) {
    if (const Fault fault = steps_->writeTemporary(bytes); fault != Fault::None) {
        if (fault == Fault::NoSpace && mayWriteInPlaceForSpace(bytes.size())) {
            takeBackFromTemporary();
            hold(bytes);
            return;
        }
        // In place, only the target's own limit could stop the text,
        // and that is what the user is told.
        discard(mode_ == Mode::InPlace && fault == Fault::TooLarge ? kTooLarge : writeFailure(fault));
    }
    written_ += bytes.size();
    if (!temporaryWritten_) {
        temporaryWritten_ = true;
        if (const TemporaryFileHook call = hook.load()) call(steps_->folder() / temporary_);
    }
    // A long text goes to the disk while the rest is made, so that the
    // flush at commit waits for its last part only; a text read back for
    // writing in place keeps its cache.
    if (mode_ == Mode::Replace && written_ - handedToDisk_ >= kWriteBehind) {
        steps_->writeBehind(handedToDisk_, written_);
        handedToDisk_ = written_;
    }
}

void CarefulSave::hold(std::string_view bytes) {
    if (shortOfSpace_ && memory_.size() + bytes.size() > target_.sizeOnDisk) failSave(path_, kNoSpace);
    memory_.append(bytes);
}

// With no room left for a temporary file beside the target, a text no
// longer than the blocks the target already holds still fits in them:
// the save falls back to writing it in place, which cannot be whole or
// nothing (a failure half-way leaves the file cut, and says so), but
// the blocks it needs are taken before the first byte is overwritten,
// so a text that does not fit after all leaves the file whole. The text
// is held in memory meanwhile, never more than the target's own size
// on disk.
bool CarefulSave::mayWriteInPlaceForSpace(std::uint64_t more) const {
    return target_.exists && written_ + more <= target_.sizeOnDisk;
}

// Takes the text written so far out of the temporary file, which goes,
// giving its blocks back.
void CarefulSave::takeBackFromTemporary() {
    memory_.resize(static_cast<std::size_t>(written_));
    for (std::uint64_t at = 0; at < written_;) {
        const std::size_t got = steps_->readTemporary(at, memory_.data() + at, static_cast<std::size_t>(written_ - at));
        if (got == 0) discard(kNoSpace);
        at += got;
    }
    steps_->removeTemporary();
    mode_ = Mode::InPlaceFromMemory;
    shortOfSpace_ = true;
}

// Overwriting the old text cannot be undone, so the file opened must be
// the one checked, and the space the new text needs is taken first, while
// the file is still whole.
void CarefulSave::openInPlace(std::uint64_t size) {
    if (const Fault fault = steps_->openInPlace(); fault != Fault::None) failSave(path_, notWritable(fault));
    if (const Fault fault = steps_->reserveInPlace(size); fault != Fault::None) failSave(path_, notReserved(fault));
}

void CarefulSave::finishInPlace(std::uint64_t size) {
    if (!steps_->finishInPlace(size)) failSave(path_, kWrittenInPart);
}

void CarefulSave::writeInPlaceFromMemory() {
    openInPlace(memory_.size());
    if (!steps_->writeInPlace(0, memory_)) failSave(path_, kWrittenInPart);
    finishInPlace(memory_.size());
}

// Writes in place the text a complete temporary file holds, a piece at a
// time. A failure leaves the temporary file to the destructor.
void CarefulSave::copyFromTemporary() {
    openInPlace(written_);
    std::string piece(kWritePiece, '\0');
    for (std::uint64_t at = 0; at < written_;) {
        const std::size_t got = steps_->readTemporary(at, piece.data(), piece.size());
        if (got == 0 || !steps_->writeInPlace(at, std::string_view(piece.data(), got))) {
            failSave(path_, kWrittenInPart);
        }
        at += got;
    }
    finishInPlace(written_);
    steps_->removeTemporary();
}

void CarefulSave::discard(const char* reason) {
    steps_->removeTemporary();
    failSave(path_, reason);
}

}  // namespace safe_save

SaveWriter::SaveWriter(const std::filesystem::path& path)
    : save_(std::make_unique<safe_save::CarefulSave>(path)) {}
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
