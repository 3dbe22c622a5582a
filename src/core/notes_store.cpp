#include "notes_store.h"

#include "errors.h"
#include "file_io.h"
#include "player_files.h"
#include "safe_save.h"
#include "text_codec.h"

#include <optional>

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
    // A run without a break is copied whole: a large note is mostly runs.
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t brk = from;
        while (brk < text.size() && text[brk] != '\r' && text[brk] != '\n') ++brk;
        if (brk == text.size()) {
            out.append(text.substr(from));
            break;
        }
        out.append(text.substr(from, brk - from));
        out += "\r\n";
        from = brk + (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n' ? 2 : 1);
    }
    return out;
}

namespace {

// The note file's bytes, or nothing for a note never saved.
std::optional<std::string> noteBytes(const std::filesystem::path& path) {
    try {
        return readPlayerFile(path);
    } catch (const PlayerFileRefused& e) {
        throw FileError("Не удается прочитать заметку " + pathForMessage(path) + ": " + e.what());
    }
}

}  // namespace

std::string loadNote(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = noteBytes(path);
    return bytes ? toCrLf(cp1251ToUtf8(*bytes)) : std::string();
}

std::u16string loadNoteForEditing(const std::filesystem::path& path) {
    std::optional<std::string> bytes = noteBytes(path);
    if (!bytes) return {};
    // CR and LF are single bytes in the code page, so the breaks are made
    // LF in place before decoding.
    std::string& text = *bytes;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            text[kept++] = '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            text[kept++] = text[i];
        }
    }
    text.resize(kept);
    return cp1251ToUtf16(text);
}

void saveNote(const std::filesystem::path& path, std::string_view text) {
    const auto encoded = utf8ToCp1251(toCrLf(text));
    if (!encoded) throw FileError("Текст заметки не удается записать в кодировке Windows-1251");

    // One level only: the start folder itself always exists.
    const auto folder = path.parent_path();
    try {
        makePlayerFolder(folder);
    } catch (const PlayerFileRefused& e) {
        throw FileError("Не удается создать папку " + pathForMessage(folder) + ": " + e.what());
    }
    // Written in one piece, never created empty first: a failed write must
    // leave the earlier note as it was.
    saveFile(path, *encoded);
}

}  // namespace kl
