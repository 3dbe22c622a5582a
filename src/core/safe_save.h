#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kl {

// Saves bytes as the file at path, the way a careful editor does, for every
// file the user keeps (saved selections, workbooks, notes, chart pictures):
// - the bytes go to a temporary file in the target's folder, flushed to
//   disk, then renamed over the target, and the folder is flushed, so a
//   failed or interrupted save leaves the earlier file whole;
// - the temporary file is named ".klevora-save-XXXXXXXX.tmp" and stays
//   locked for as long as its save writes it; a save killed half-way leaves
//   it behind, and the next save in that folder removes it;
// - an existing file the user may not write is refused, never replaced;
// - the replaced file's permission bits, and its owner and group where the
//   process may set them, carry over to the new file;
// - a symbolic link (or a chain of them) stays a link and the file it ends
//   at is replaced, except where the system itself would refuse to follow
//   it: a link another user planted in a shared folder such as /tmp, or a
//   link to a file that is not there in another folder, is refused;
// - a file with more than one hard link, or a writable file the folder
//   does not let the user replace, is written in place, once the space for
//   the new text is taken beforehand, so a full disk leaves the earlier
//   text whole; a file system that cannot take it beforehand refuses the
//   save. A save killed while it writes in place leaves the file cut.
// - a full disk with no room for the temporary file still takes a text no
//   longer than the space the existing file already takes on disk: it is
//   held in memory and written in place, the same way, since that cannot be
//   whole or nothing; any other text is refused;
// - a symbolic link anywhere on the path, a folder on the way as much as the
//   last name, is followed only where the rule above lets it be;
// - on Windows, a file another program holds open is never replaced under
//   it: written in place when that program lets others write it, else
//   refused as busy ("файл занят другой программой"), as is one with a
//   part locked.
// Throws FileError with the message the user reads ("Не удается записать
// файл <path>: <reason>"); a read-only disk and a full one each have a reason
// of their own.
void saveFile(const std::filesystem::path& path, std::string_view bytes);

namespace safe_save {
class CarefulSave;
}

// The same save for a text made as it is written, so that a long one is never
// held whole: the bytes given to write() go to the temporary file as they
// come, and only commit() puts them in the target's place. A writer dropped
// without commit(), or one whose write failed, leaves the target as it was
// and its temporary file removed. The refusals saveFile makes come from the
// constructor; a failed write or commit throws the same FileError, after
// which every further call throws it again.
//
// Where the target is written in place, the text must first be complete:
// a hard-linked file takes it from the temporary file, but a file in a folder
// closed to new files, or one saved on a full disk, has the text held in
// memory until commit().
class SaveWriter {
public:
    explicit SaveWriter(const std::filesystem::path& path);
    ~SaveWriter();
    SaveWriter(SaveWriter&&) noexcept;
    SaveWriter& operator=(SaveWriter&&) noexcept;
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    void fail();
    void gather(std::string_view bytes);
    std::unique_ptr<safe_save::CarefulSave> save_;
    std::string pending_;  // bytes not yet handed on, less than a piece
    bool handedOn_ = false;
    std::exception_ptr failed_;
};

// Called, when set, in the saving process once a save's temporary file
// exists, is locked and holds the first part of the text; tests stop a save
// there to see what it leaves. Not for the program's own use.
using TemporaryFileHook = void (*)(const std::filesystem::path& temporary);
void setTemporaryFileHook(TemporaryFileHook hook);

}  // namespace kl
