/*
 * Shows a fixed description of the program in a read-only, scrolling text box with a caption above
 * and an OK button below. The constructor does all the work: it lays the controls out at fixed
 * positions, fills the box from helpText and places the window on its owner's screen. The text
 * comes from a static function, so it can be had without creating a window. Nothing changes after
 * construction, and the only action left to the user is to close the window.
 */
#include "Help_fish.h"

#include "controls.h"
#include "fonts.h"
#include "platform_folders.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

// Each entry is one displayed line, not a paragraph, so a changed sentence has to be wrapped again
// by hand, and a paragraph's first entry begins with four spaces. The sample log path is fetched
// from kl::exampleLogPath() as UTF-8 and stands on a line of its own as the end of the sentence
// before it. Menu paths and button captions are quoted as plain text with no link to the controls
// themselves, so renaming one in another window means editing it here too.
QString THelp::helpText() {
    // Hard-wrapped to fit the window without scroll bars; every paragraph
    // starts with an indent.
    const QStringList lines = {
        QStringLiteral("    Программа предназначена только для игры Klevora версии 3.0. Для более ранних версий"),
        QStringLiteral("игры пользуйтесь прежними версиями этой программы."),
        QStringLiteral("    Программа показывает статистику по всей пойманной рыбе и позволяет отбирать уловы"),
        QStringLiteral("по заданным параметрам."),
        QStringLiteral("    Программа работает с журналом улова \"Fishlog.txt\", который игра ведёт в папке"),
        QStringLiteral("профиля игрока для игры без сети, например:"),
        QString::fromUtf8(kl::exampleLogPath()),
        QStringLiteral("    В разделе загруженных уловов выберите \"Fishlog.txt\" через меню Файл, пункт Открыть,"),
        QStringLiteral("и в таблицу будет загружена вся пойманная рыба."),
        QStringLiteral("    В списке \"Количество пойманной рыбы каждого вида\" показано, сколько рыб каждого"),
        QStringLiteral("вида было поймано."),
        QStringLiteral("    В списке \"Максимальный вес рыбы\" показана самая тяжёлая рыба каждого вида."),
        QStringLiteral("Щелчок по строке этого списка или Enter на ней открывает окно, где сказано, где, когда,"),
        QStringLiteral("на какую наживку, на какой глубине и какого веса была поймана рекордная рыба, а также"),
        QStringLiteral("на какой базе и в какой локации."),
        QStringLiteral("    Раздел отбора отбирает уловы по одному или нескольким параметрам: задайте условия"),
        QStringLiteral("и нажмите кнопку \"Вывести статистику\". Кнопка \"Очистить статистику\" очищает список"),
        QStringLiteral("отобранных уловов."),
        QStringLiteral("    Поля веса, глубины и времени в разделе \"Выбрать параметры для статистики\""),
        QStringLiteral("принимают только цифры. Число в поле правится как в любом поле ввода, а поле, из"),
        QStringLiteral("которого стёрты все цифры, означает 0."),
        QStringLiteral("    Кнопка \"Рыба на наживку\" становится доступной только после того, как выбран и"),
        QStringLiteral("загружен файл \"Fishlog.txt\". Она открывает окно улова по наживкам: сколько рыбы"),
        QStringLiteral("данного вида клюёт на те или иные наживки."),
        QStringLiteral("    Кнопка \"Сохранить рекорды\" тоже доступна только после загрузки. Она записывает"),
        QStringLiteral("список рекордных рыб в файл электронной таблицы, названный по имени игрока, например"),
        QStringLiteral("\"Рыбак.xls\"."),
        QStringLiteral("    Если файл \"Fishlog.txt\" не удаётся найти через меню Файл > Открыть, откройте поиск"),
        QStringLiteral("файла через меню Найти > Найти файл. Укажите путь или выберите папку кнопкой \"Обзор…\" и"),
        QStringLiteral("нажмите \"Искать\": будут показаны все файлы с этим именем, каждый с полным путём. Поиск по"),
        QStringLiteral("всему диску может занять время; \"Остановить\" или Esc прерывает его, оставив найденное."),
        QStringLiteral("Так ищется и любой файл. Двойной щелчок по найденному журналу или Enter открывает его."),
        QStringLiteral("    Окно \"Заметки по рыбам\" хранит сведения о выбранной рыбе: где, на что и когда она"),
        QStringLiteral("клюёт. Заметки сохраняются в файлы, по одному на рыбу, в папке \"Заметки по рыбам\"."),
        QStringLiteral("    В разделе загруженных уловов меню Файл, пункт Сохранить как, сохраняет сделанную"),
        QStringLiteral("выборку в текстовый файл."),
        QStringLiteral("    Меню Файл, пункт Сохранить выборку в CSV, сохраняет ту же выборку таблицей для Excel"),
        QStringLiteral("и LibreOffice Calc: столбцы Вид, Вес, Наживка, База, Локация, Дата, Время и Глубина,"),
        QStringLiteral("кодировка UTF-8, поля разделены точкой с запятой, как принято в русской версии Excel."),
        QStringLiteral("    Журнал можно открыть и без меню: назвать его в командной строке при запуске"),
        QStringLiteral("программы, например klevora-stats Fishlog.txt, или перетащить файл мышью в окно."),
        QStringLiteral("Меню Файл > Недавние журналы помнит восемь последних журналов, а при запуске снова"),
        QStringLiteral("открывается журнал, открытый последним, если он ещё на месте."),
        QStringLiteral("    Пункт меню Файл > Следить за журналом включает слежение: пока идёт игра, новые"),
        QStringLiteral("уловы сразу добавляются в таблицу и в списки, а заголовок окна говорит"),
        QStringLiteral("\"слежу за журналом\". Если журнал пропадёт, слежение остановится."),
        QStringLiteral("    Пока идёт слежение, строка внизу окна считает улов с его начала: сколько рыбы"),
        QStringLiteral("поймано, сколько в час игры (после первой минуты) и какая рыба самая тяжёлая. Если"),
        QStringLiteral("новая рыба тяжелее рекорда своего вида из списка \"Максимальный вес рыбы\", строка"),
        QStringLiteral("говорит \"Новый рекорд\", не останавливая игру окном сообщения. Когда слежение"),
        QStringLiteral("выключено, строка подводит итог; если игра начала журнал заново, счёт начинается"),
        QStringLiteral("сначала, и строка говорит об этом."),
        QStringLiteral("    Меню Графики > Графики улова рисует графики улова для всего журнала или для"),
        QStringLiteral("сделанной выборки. Меню Статистика > Итоги по дням и видам открывает окно \"Итоги\":"),
        QStringLiteral("сколько рыбы поймано в каждый день и сколько каждого вида. Итоги считаются за тот же"),
        QStringLiteral("период, что и личные рекорды: весь журнал, сегодня, последние 7 дней, этот месяц, этот"),
        QStringLiteral("год или с одной даты по другую. Кнопки \"Сохранить дни в CSV…\" и \"Сохранить виды в"),
        QStringLiteral("CSV…\" сохраняют таблицу по дням или по видам рыб в том порядке, в каком она показана."),
        QStringLiteral("    Меню Статистика > Личные рекорды открывает окно \"Личные рекорды\": самый тяжёлый"),
        QStringLiteral("улов каждого пойманного вида (вес, наживка, база, локация, дата, время, глубина) и"),
        QStringLiteral("число его уловов, десять самых тяжёлых уловов вида, выбранного в таблице, и список"),
        QStringLiteral("видов, которые ещё не пойманы. Считать можно весь журнал или выборку, за весь журнал,"),
        QStringLiteral("сегодня, последние 7 дней, этот месяц, этот год или с одной даты по другую"),
        QStringLiteral("(ДД.ММ.ГГГГ). Щелчок по заголовку столбца сортирует по нему, Ctrl+C копирует таблицу."),
        QStringLiteral("Кнопка \"Сохранить в CSV…\" сохраняет таблицу рекордов в том порядке, в каком она"),
        QStringLiteral("показана, файлом для Excel и LibreOffice Calc, как и выборку."),
        QStringLiteral("    Клавиши: Ctrl+O - открыть журнал, Ctrl+S - сохранить выборку, F1 - это описание,"),
        QStringLiteral("Ctrl+Q - выход. Esc закрывает любое окно, кроме главного; Alt с подчёркнутой буквой"),
        QStringLiteral("нажимает кнопку. В таблице стрелки влево и вправо переходят от столбца к столбцу."),
        QStringLiteral("    Ctrl+C в таблице копирует выбранный улов строкой журнала, а в списке - его строку."),
    };
    // The separator goes between entries only, so the text has no line feed at its end, and the
    // text box makes one block out of each entry.
    return lines.join(QLatin1Char('\n'));
}

// The owner becomes the parent, which deletes the window with it. A null owner is allowed: the
// window then has no parent and the primary screen is used for placing it.
THelp::THelp(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Помощь"));
    // The controls have absolute positions and no layout, so the size is fixed to match them: the
    // text box ends at 32 + 561 = 593, and the button runs from 608 to 633, well inside the height
    // of 682. The size must also be set before the window is placed at the end, since that step
    // reads width().
    setFixedSize(595, 682);
    setFont(fonts::windowFont());

    Label1 = controls::label(this, "Label1", QStringLiteral("Краткое описание программы \"Статистика в \"Klevora\""),
                             fonts::arial(13), {72, 8, 424, 16});

    // The controls are children of the dialog, which deletes them, so the member pointers are
    // valid just as long as the window is.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(1, 32, 585, 561);
    Memo1->setFont(fonts::arial(12, false));
    // Read-only still lets the user select and copy text, which a disabled box would not.
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text is longer than the window is tall; the rest is a scroll away.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A line that turns out wider than the box, with another font for instance, wraps onto a
    // second row. With wrapping off its end would be cut from view, as there is no horizontal
    // scroll bar to reach it.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The toolkit names no colour for an active window's border; the
    // window colour of the active group is what frames a window here.
    QPalette palette = Memo1->palette();
    // The colour is read from the active group explicitly, because the palette's current group
    // need not be the active one while the window is being built. Setting it without naming a
    // group writes it to all of them, so the background stays the same when the window loses the
    // focus. The change is made on a copy and takes effect only through setPalette.
    palette.setColor(QPalette::Base, palette.color(QPalette::Active, QPalette::Window));
    Memo1->setPalette(palette);
    // Setting the text leaves the cursor at its start, so the window opens on the first paragraph.
    Memo1->setPlainText(helpText());
    // The caption above is not tied to the box as its buddy, so the box needs a name of its own
    // for a screen reader.
    Memo1->setAccessibleName(QStringLiteral("Описание программы"));

    // The button is centred by its numbers: 256 + 83 / 2 = 297.5, half of the window's 595. A
    // change of either width calls for a new left edge. The "&" makes Alt+O press it.
    Button1 = controls::button(this, "Button1", QStringLiteral("&OK"), fonts::arial(13), {256, 608, 83, 25});
    // Accepting hides the dialog and ends exec() if it was opened that way. Esc takes the dialog's
    // own reject path, which needs no code here.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // The window stands at the top edge of the screen, across its middle.
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // Without any screen the position is left to the window system.
    if (screen) {
        // The available area leaves out taskbars and docks, so the top edge does not slip under
        // one.
        const QRect area = screen->availableGeometry();
        // The area's left edge is added because a second screen does not start at 0. On a screen
        // 1920 wide that starts at 1920, the window goes to 1920 + (1920 - 595) / 2 = 2582. On one
        // narrower than the window the offset turns negative and both sides hang over about
        // equally.
        move(area.left() + (area.width() - width()) / 2, area.top());
    }
}
