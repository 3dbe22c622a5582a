// fishlog: the window program's statistics for scripts and for machines
// without a display.

#include "args.h"
#include "commands.h"
#include "printable.h"

#include "errors.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <new>
#include <string_view>

namespace fishlog {

// Messages quote the log's fields and the user's names as they are, and a
// field may hold anything: escaped here, the one way to standard error, a
// field can neither break the one line nor command the terminal. Always, not
// only on a terminal: an error log collected from a script is read on one
// later, and the same run should say the same text wherever it goes.
void printError(const std::string& message) { std::cerr << printableText(message) << '\n'; }

// Memory ran out: the window's words, written without asking for more.
static int outOfMemory() {
    static constexpr std::string_view kText = "Недостаточно памяти.\n";
    static_assert(kText.starts_with(kl::kOutOfMemoryText));
    std::fwrite(kText.data(), 1, kText.size(), stderr);
    std::fflush(stderr);
    return kDataError;
}

}  // namespace fishlog

namespace {

const char* const kHelp =
    "Использование: fishlog КОМАНДА [ПАРАМЕТРЫ]\n"
    "\n"
    "Статистика журнала улова Klevora 3.0 (Fishlog.txt) без окна программы.\n"
    "\n"
    "Команды:\n"
    "  summary ЖУРНАЛ                     итоговая строка, число и рекорд каждого вида рыбы\n"
    "  select ЖУРНАЛ [условия] [--output ФАЙЛ] [--csv]\n"
    "                                     выборка улова по условиям:\n"
    "      --species НАЗВАНИЕ  --bait НАЖИВКА  --base БАЗА  --location ЛОКАЦИЯ\n"
    "      --weight ОТ ДО  --time ОТ ДО  --depth ОТ ДО\n"
    "  bait ЖУРНАЛ (--species НАЗВАНИЕ | --bait НАЖИВКА)\n"
    "                                     улов рыбы на разные наживки\n"
    "  records ЖУРНАЛ КНИГА [--player ИМЯ]  рекорды в книгу Excel (.xls)\n"
    "  find ПАПКА [ИМЯ]                   поиск файла (по умолчанию Fishlog.txt) в папке и вложенных\n"
    "  chart ЖУРНАЛ --by hour|bait|base|species|day [условия]\n"
    "                                     улов по часам, наживкам, базам, видам рыб или дням\n"
    "                                     (строки «ключ<TAB>число»; условия — как у select)\n"
    "  totals ЖУРНАЛ --by day|species [--day ДАТА] [условия] [--from ДАТА] [--to ДАТА]\n"
    "        [--csv]                      итоги по дням или по видам рыб: число уловов, общий,\n"
    "                                     средний и наибольший вес (поля через TAB;\n"
    "                                     --day — виды рыб одного дня; условия — как у select;\n"
    "                                     --from/--to — только уловы за эти дни (ДД.ММ.ГГГГ))\n"
    "  bests ЖУРНАЛ [--species НАЗВАНИЕ] [--missing] [условия] [--from ДАТА] [--to ДАТА]\n"
    "        [--csv]                      личные рекорды: самый тяжёлый улов и число уловов\n"
    "                                     каждого пойманного вида (поля через TAB);\n"
    "                                     --species — десять самых тяжёлых уловов вида,\n"
    "                                     --missing — виды, которые ещё не пойманы;\n"
    "                                     --from/--to — только уловы за эти дни (ДД.ММ.ГГГГ)\n"
    "\n"
    "select --csv выводит выборку таблицей для Excel и LibreOffice Calc: UTF-8 с меткой\n"
    "порядка байтов, поля через «;», первая строка — заголовок\n"
    "(Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина), строки кончаются CR LF,\n"
    "поле с «;», «\"» или переводом строки берётся в кавычки. Файл --output и с --csv\n"
    "получает формат журнала; таблица идёт в стандартный вывод.\n"
    "\n"
    "totals --csv выводит итоги такой же таблицей со столбцами\n"
    "Дата;Уловов;Общий вес, гр;Средний вес, гр;Самая тяжёлая;Её вес, гр (--by day) или\n"
    "Вид;Уловов;Общий вес, гр;Средний вес, гр;Самая тяжёлая, гр (--by species).\n"
    "\n"
    "bests --csv выводит рекорды такой же таблицей со столбцами\n"
    "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина;Уловов (с --species — без\n"
    "Уловов, с --missing — один столбец Вид).\n"
    "\n"
    "Значение параметра не бывает пустым и не начинается с «-»; файл с таким именем\n"
    "указывается как ./-имя. «-» вместо ЖУРНАЛА — стандартный ввод.\n"
    "\n"
    "Управляющие байты (коды 0–31, 127, символы U+0080–U+009F) и байты вне UTF-8\n"
    "в сообщениях и в путях find выводятся как \\ и три восьмеричные цифры\n"
    "(ESC — \\033, перевод строки — \\012); в путях find так же выводится и сама\n"
    "обратная косая черта (\\134), кроме Windows, где она разделяет папки.\n"
    "\n"
    "В консоли Windows fishlog сам показывает русские буквы, но вывод, отданный\n"
    "через канал другой программе (fishlog summary ЖУРНАЛ | more), остаётся в\n"
    "UTF-8: перед такой командой переключите консоль на UTF-8 командой chcp 65001.\n"
    "\n"
    "Коды завершения: 0 готово, 1 ошибка данных, 2 неверная командная строка.\n";

}  // namespace

// Memory may run out anywhere, the command line's own reading included.
int fishlog::fishlogMain(int argc, char** argv) try {
    using namespace fishlog;
    keepRunningOnClosedPipe();
    std::ios::sync_with_stdio(false);
    if (argc < 2) {
        printError("fishlog: не указана команда (fishlog --help)");
        return kUsageError;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        // As a command's own options are checked, so is the help's line:
        // "fishlog --help select" is no help of select's, and says so.
        if (argc > 2) {
            printError("fishlog " + command + ": лишний параметр '" + std::string(argv[2]) + "'");
            return kUsageError;
        }
        std::cout << kHelp;
        return finishOutput(kDone);
    }
    const std::map<std::string, int (*)(const Args&)> commands = {
        {"summary", runSummary}, {"select", runSelect}, {"bait", runBait},
        {"records", runRecords}, {"find", runFind}, {"chart", runChart},
        {"totals", runTotals}, {"bests", runBests},
    };
    auto it = commands.find(command);
    if (it == commands.end()) {
        printError("fishlog: неизвестная команда '" + command + "' (fishlog --help)");
        return kUsageError;
    }
    const Args args(argv + 2, argv + argc);
    try {
        return finishOutput(it->second(args));
    } catch (const UsageError& e) {
        printError("fishlog " + command + ": " + e.what());
        return kUsageError;
    } catch (const kl::Error& e) {
        printError(kl::withFullStop(e.message()));
        return kDataError;
    } catch (const std::bad_alloc&) {
        return fishlog::outOfMemory();
    } catch (const std::exception& e) {
        printError(kl::withFullStop(e.what()));
        return kDataError;
    }
} catch (const std::bad_alloc&) {
    return fishlog::outOfMemory();
}
