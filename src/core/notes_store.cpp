#include "notes_store.h"

#include "errors.h"
#include "file_io.h"
#include "safe_save.h"
#include "text_codec.h"

#include <system_error>

namespace kl {

std::filesystem::path notesFolder(const std::filesystem::path& startFolder) {
    return startFolder / utf8ToPath(kNotesFolderName);
}

std::filesystem::path notePath(const std::filesystem::path& startFolder, std::string_view species) {
    // Built by appending rather than replace_extension, which would treat a
    // point inside the name ("Сиб.голец-усач") as the start of an extension.
    std::string name(species);
    name += ".txt";
    return notesFolder(startFolder) / utf8ToPath(name);
}

std::string toCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string loadNote(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::string bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const CannotOpenFile&) {
        throw FileError("Не удается прочитать заметку " + pathForMessage(path));
    }
    return toCrLf(cp1251ToUtf8(bytes));
}

void saveNote(const std::filesystem::path& path, std::string_view text) {
    const auto encoded = utf8ToCp1251(toCrLf(text));
    if (!encoded) throw FileError("Текст заметки не удается записать в кодировке Windows-1251");

    // One level only: the start folder itself always exists.
    const auto folder = path.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directory(folder, ec);
        if (!std::filesystem::is_directory(folder, ec)) {
            throw FileError("Не удается создать папку " + pathForMessage(folder));
        }
    }
    // Written in one piece, never created empty first: a failed write must
    // leave the earlier note as it was.
    saveFile(path, *encoded);
}

}  // namespace kl
