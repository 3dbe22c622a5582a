#include "commands.h"

#include "platform_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A console shows the bytes it is given in its output code page, which is an
// OEM one by default; the tool writes UTF-8, so a console is switched to
// UTF-8 for the run and given its own page back at the end. Redirected
// output gets the plain UTF-8 bytes.
class ConsoleCodePage {
public:
    ConsoleCodePage() {
        DWORD mode = 0;
        const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
                             GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
        if (console) {
            previous_ = GetConsoleOutputCP();
            SetConsoleOutputCP(CP_UTF8);
        }
    }
    ~ConsoleCodePage() {
        std::cout.flush();
        std::cerr.flush();
        if (previous_ != 0) SetConsoleOutputCP(previous_);
    }
    ConsoleCodePage(const ConsoleCodePage&) = delete;
    ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

private:
    UINT previous_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Lines end in LF on every system, and standard input is read as the
    // bytes of a log: no text-mode translation on any standard stream.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const ConsoleCodePage codePage;

    // Converted once, here: everything after this point holds UTF-8.
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(kl::utf8FromWide(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return fishlog::fishlogMain(argc, pointers.data());
}
