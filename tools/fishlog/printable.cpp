#include "printable.h"

#include "file_io.h"
#include "text_codec.h"

namespace fishlog {
namespace {

void appendOctal(std::string& out, unsigned char byte) {
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

std::string escaped(std::string_view text, bool backslashToo) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F || (backslashToo && byte == '\\')) {
            appendOctal(out, byte);
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = kl::decodeUtf8(text, i, code);
        // U+0080 to U+009F, the C1 controls: some terminals obey them as
        // they obey ESC. A byte that begins no character goes alone.
        if (length == 0 || (code >= 0x80 && code <= 0x9F)) {
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < bytes; ++k) appendOctal(out, static_cast<unsigned char>(text[i + k]));
            i += bytes;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

std::string printableText(std::string_view text) { return escaped(text, false); }

// Where the backslash is no separator it may stand in a name, and is
// written as \134 so that the path can be read back.
std::string printablePath(std::string_view path) { return escaped(path, kl::folderSeparator() != '\\'); }

}  // namespace fishlog
