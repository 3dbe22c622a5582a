#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kl {

// The species notes live beside the program's start folder, one
// Windows-1251 text file per species, so that notes written by earlier
// versions of the program open unchanged.
inline constexpr std::string_view kNotesFolderName = "Заметки по рыбам";

// The notes folder inside the start folder (it may not exist yet).
std::filesystem::path notesFolder(const std::filesystem::path& startFolder);

// The note file of one species: the species entry exactly as listed,
// trailing blanks included, followed by ".txt".
std::filesystem::path notePath(const std::filesystem::path& startFolder, std::string_view species);

// Every line break (CR LF, lone CR, lone LF) as CR LF.
std::string toCrLf(std::string_view text);

// The note at path as UTF-8 with CR LF line breaks. A note that was never
// saved (no folder, no file) is an empty text, not an error; a file that
// exists but cannot be read, or that only a link the rule of player_files.h
// refuses leads to, throws FileError saying why.
std::string loadNote(const std::filesystem::path& path);

// The same note as an editor takes it: UTF-16, every line break as LF. Made
// in one pass over the file's bytes, since a note may be large.
std::u16string loadNoteForEditing(const std::filesystem::path& path);

// Replaces the note at path with text (UTF-8, any line breaks): lines are
// joined by CR LF with none after the last unless the text ends in one, and
// stored in Windows-1251, characters the code page lacks as "?" (see
// charactersCp1251Lacks). The notes folder is created when missing. The file
// is saved through saveFile; failures throw FileError.
void saveNote(const std::filesystem::path& path, std::string_view text);

}  // namespace kl
