#include "CatchCharts.h"

#include "application.h"
#include "app_state.h"
#include "catch_store.h"
#include "controls.h"
#include "declared_controls.h"
#include "dialogs.h"
#include "errors.h"
#include "file_io.h"
#include "safe_save.h"
#include "fonts.h"
#include "growing_layout.h"
#include "int_text.h"
#include "load_progress.h"
#include "log_document.h"
#include "period_chooser.h"
#include "png_stream.h"
#include "text.h"
#include "window_size.h"

#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

using kl::qt::toQ;
using kl::qt::number;

namespace {

constexpr QSize kDesignedClient(720, 564);

// The drop-down's entries, in its order: another kind of chart is one more row.
struct KindRow {
    kl::ChartKind kind;
    const char* choice;       // the drop-down's entry
    const char* title;        // above the chart
    const char* keyAxis;      // the axis of the keys
    const char* whatCounted;  // for a screen reader: what one bar is
    const char* noKey;        // the catches under "-"
    // Hours read left to right, names top to bottom in list order.
    Qt::Orientation orientation;
};

const KindRow kKinds[] = {
    {kl::ChartKind::Hour, "По часам", "Улов по часам", "Час", "число уловов за каждый час суток, от 0 до 23",
     "без часа от 0 до 23", Qt::Vertical},
    {kl::ChartKind::Bait, "По наживкам", "Улов по наживкам", "Наживка",
     "число уловов на каждую наживку, на которую что-то поймано", "с наживкой не из списка", Qt::Horizontal},
    {kl::ChartKind::Base, "По базам", "Улов по базам", "База", "число уловов на каждой базе, где что-то поймано",
     "с базой не из списка", Qt::Horizontal},
    {kl::ChartKind::Species, "По видам рыб", "Улов по видам рыб", "Вид рыбы",
     "число уловов каждого пойманного вида рыбы", "с видом рыбы не из списка", Qt::Horizontal},
    // The latest day first, where a player looks for his last outings.
    {kl::ChartKind::Day, "По дням", "Улов по дням", "Дата",
     "число уловов за каждый день, от последнего к первому; даты в другой записи — в конце", nullptr,
     Qt::Horizontal},
    {kl::ChartKind::Location, "По локациям", "Улов по локациям", "Локация",
     "число уловов на каждой локации, где что-то поймано", "с локацией не из списка", Qt::Horizontal},
    {kl::ChartKind::Depth, "По глубине", "Улов по глубине", "Глубина",
     "число уловов на каждой глубине, полосами по 100, от самой мелкой до самой глубокой",
     "с глубиной не числом или меньше нуля", Qt::Horizontal},
    {kl::ChartKind::Weight, "По весу", "Улов по весу", "Вес, гр",
     "число уловов каждого веса, не больше двадцати полос, от самого лёгкого до самого тяжёлого",
     "с весом меньше нуля", Qt::Horizontal},
    {kl::ChartKind::Month, "По месяцам", "Улов по месяцам", "Месяц",
     "число уловов за каждый месяц, в котором что-то поймано, от первого к последнему",
     "с датой не в виде ДД.ММ.ГГГГ", Qt::Horizontal},
    {kl::ChartKind::Weekday, "По дням недели", "Улов по дням недели", "День недели",
     "число уловов за каждый день недели, от понедельника до воскресенья", "с датой не в виде ДД.ММ.ГГГГ",
     Qt::Vertical},
};
constexpr std::size_t kKindCount = std::size(kKinds);

QString utf8(const char* text) { return QString::fromUtf8(text); }

QFont captionFont() { return fonts::arial(13); }

const char* const kNothingToCount = "В журнале улова нет ни одного улова: графику нечего показать.";

using declared::at;
using declared::Kind;
using declared::within;
constexpr Qt::Orientations kBothWays = Qt::Horizontal | Qt::Vertical;

// Laid out in a 720×564 client area, in the order a screen reader meets
// them; only the picture and the line under it grow with the window.
const declared::Control kControls[] = {
    {.kind = Kind::Label, .role = "kindCaption", .place = at(16, 12, 200, 16),
     .text = "Что считать", .names = "kindChooser", .font = captionFont},
    {.kind = Kind::Chooser, .role = "kindChooser", .place = at(16, 32, 200, 21), .tab = 1},
    {.kind = Kind::Label, .role = "scopeCaption", .place = at(240, 12, 240, 16),
     .text = "Какие уловы", .font = captionFont},
    {.kind = Kind::Choice, .role = "wholeLogChoice", .place = at(240, 32, 120, 21),
     .text = "Весь журнал", .letter = u'ж', .description = "Все уловы загруженного журнала", .tab = 2, .group = 1},
    {.kind = Kind::Choice, .role = "selectionChoice", .place = at(368, 32, 120, 21),
     .text = "Выборка", .letter = u'б', .description = "Уловы из таблицы выборки", .tab = 3, .group = 1},
    {.kind = Kind::Label, .role = "orderCaption", .place = at(504, 12, 200, 16),
     .text = "Порядок столбцов", .font = captionFont},
    {.kind = Kind::Choice, .role = "listOrderChoice", .place = at(504, 32, 108, 21),
     .text = "Как в списке", .letter = u'и', .description = "Столбцы в порядке списка, часов или дат", .tab = 4,
     .group = 2},
    {.kind = Kind::Choice, .role = "countOrderChoice", .place = at(616, 32, 88, 21),
     .text = "По числу", .letter = u'ч', .description = "Сначала столбцы с наибольшим числом уловов", .tab = 5,
     .group = 2},
    {.kind = Kind::Period, .role = "periodChooser", .place = at(16, 60, 688, 26, Qt::Horizontal), .tab = 6},
    {.kind = Kind::Scroller, .role = "chartBox", .place = at(16, 92, 688, 380, kBothWays)},
    {.kind = Kind::Chart, .role = "chart", .place = within("chartBox"), .tab = 7,
     .font = fonts::windowFont},
    {.kind = Kind::Notice, .role = "nothingNotice", .place = at(16, 92, 688, 380, kBothWays),
     .text = kNothingToCount, .font = captionFont},
    {.kind = Kind::Line, .role = "countLine", .place = at(16, 478, 688, 32, Qt::Horizontal)},
    // "к": the period's "с" comes first.
    {.kind = Kind::Button, .role = "saveButton", .place = at(16, 520, 180, 33),
     .text = "Сохранить картинку", .letter = u'к', .tab = 8, .font = captionFont},
    {.kind = Kind::Button, .role = "closeButton", .place = at(623, 524, 81, 25),
     .text = "Выход", .letter = u'В', .tab = 9, .font = captionFont},
};

const QString kCountAxis = QStringLiteral("Число уловов");
const QString kWholeLog = QStringLiteral("Весь журнал");
const QString kSelection = QStringLiteral("Выборка");
const QString kPngFilter = QStringLiteral("Рисунок PNG (*.png);;Все файлы (*)");

// The picture is taken and written a band of rows at a time, each band as
// grab() would take it from the whole: the days of a long career make a
// chart a hundred thousand pixels tall, hundreds of megabytes as one
// picture. 256 rows keep every band a whole number of pixels at the usual
// screen scales, so the bands join as the whole picture would be.
constexpr int kBandRows = 256;

// False when a band cannot be taken; the earlier file then stays as it
// was. Throws what the careful save throws.
bool saveChartPicture(QWidget& chart, const std::filesystem::path& path) {
    const qreal ratio = chart.devicePixelRatioF();
    const auto pixelsOf = [ratio](QSize size) { return (QSizeF(size) * ratio).toSize(); };
    const auto band = [&chart](int top) {
        return QRect(0, top, chart.width(), std::min(kBandRows, chart.height() - top));
    };
    int pictureHeight = 0;
    for (int top = 0; top < chart.height(); top += kBandRows) pictureHeight += pixelsOf(band(top).size()).height();
    const int pictureWidth = pixelsOf(chart.size()).width();
    if (pictureWidth <= 0 || pictureHeight <= 0) return false;

    kl::SaveWriter file(path);
    kl::PngStream png(static_cast<std::uint32_t>(pictureWidth), static_cast<std::uint32_t>(pictureHeight),
                      [&file](std::string_view bytes) { file.write(bytes); });
    for (int top = 0; top < chart.height(); top += kBandRows) {
        const QRect rows = band(top);
        const QImage image = chart.grab(rows).toImage().convertToFormat(QImage::Format_RGB888);
        if (image.size() != pixelsOf(rows.size())) return false;
        for (int y = 0; y < image.height(); ++y) png.row(image.constScanLine(y));
    }
    png.finish();
    file.commit();
    return true;
}

}  // namespace

TCatchCharts::TCatchCharts(QWidget* owner, const kl::CatchStore& catches, std::span<const std::uint32_t> selection)
    : QDialog(owner), catches_(catches), selection_(selection), counted_(2 * kKindCount) {
    setObjectName(QStringLiteral("CatchCharts"));
    setWindowTitle(QStringLiteral("Графики улова"));
    // The outer size, which the secondary-window procedure keeps, adds the
    // frame the window manager gave the main window, so nothing here has to
    // scroll. Made larger, the window gives the room to the picture.
    const QMargins frame = owner ? OuterSize::frameOf(owner->window()) : QMargins();
    resize(kDesignedClient.width() + frame.left() + frame.right(),
           kDesignedClient.height() + frame.top() + frame.bottom());
    setFont(fonts::windowFont());

    // The controls stand on a page that scrolls on a screen too small for
    // it and grows with a window made larger.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("chartsPage"));
    page->resize(kDesignedClient);
    const declared::Built built = declared::build(page, kControls);
    kindCaption = built.get<QLabel>("kindCaption");
    kindChooser = built.get<QComboBox>("kindChooser");
    scopeCaption = built.get<QLabel>("scopeCaption");
    wholeLogChoice = built.get<QRadioButton>("wholeLogChoice");
    selectionChoice = built.get<QRadioButton>("selectionChoice");
    orderCaption = built.get<QLabel>("orderCaption");
    listOrderChoice = built.get<QRadioButton>("listOrderChoice");
    countOrderChoice = built.get<QRadioButton>("countOrderChoice");
    periodChooser = built.get<PeriodChooser>("periodChooser");
    chartBox = built.get<QScrollArea>("chartBox");
    chart = built.get<BarChart>("chart");
    nothingNotice = built.get<QLabel>("nothingNotice");
    countLine = built.get<QLabel>("countLine");
    saveButton = built.get<QPushButton>("saveButton");
    closeButton = built.get<QPushButton>("closeButton");

    for (const KindRow& kind : kKinds) kindChooser->addItem(utf8(kind.choice));
    kindChooser->setCurrentIndex(0);
    // The selection is offered only when the selection table holds rows.
    if (selection_.empty()) {
        selectionChoice->setEnabled(false);
        selectionChoice->setAccessibleDescription(QStringLiteral("Недоступно: таблица выборки пуста"));
    }
    chart->installEventFilter(this);

    auto* growing = new GrowingLayout(page, [] { return kDesignedClient; });
    // Between the drop-down and the choices above the picture, past the
    // period's edits, and short of the exit button below it, so that nothing
    // but the picture, its line and the period's row widens.
    growing->growColumns(220, 236);
    growing->growRows(92, 472);
    declared::growWith(*growing, built, kControls);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OuterSize::scrollingPage(page));
    built.first()->setFocus();

    // Every choice of what to draw draws it at once.
    for (const declared::Control& c : kControls) {
        if (c.kind == Kind::Chooser) {
            connect(built.get<QComboBox>(c.role), &QComboBox::currentIndexChanged, this,
                    guardedSlot(this, &TCatchCharts::Redraw));
        } else if (c.kind == Kind::Choice) {
            connect(built.get<QRadioButton>(c.role), &QRadioButton::toggled, this, [this](bool on) {
                if (on) guarded([this] { Redraw(); });
            });
        }
    }
    // A new period counts every series again, once its dates make one.
    connect(periodChooser, &PeriodChooser::periodChanged, this, guardedSlot(this, &TCatchCharts::Redraw));
    connect(saveButton, &QPushButton::clicked, this, guardedSlot(this, &TCatchCharts::savePictureClick));
    connect(closeButton, &QPushButton::clicked, this, [this] { guarded([this] { close(); }); });

    Redraw();
}

TCatchCharts::TCatchCharts(QWidget* owner, const LogDocument& document)
    : TCatchCharts(owner, document.log().catches(), std::span<const std::uint32_t>(document.log().selection())) {}

int TCatchCharts::chosenKindRow() const {
    return std::clamp(kindChooser->currentIndex(), 0, static_cast<int>(kKindCount) - 1);
}

bool TCatchCharts::selectionChosen() const { return selectionChoice->isChecked() && !selection_.empty(); }

void TCatchCharts::Redraw() {
    const int kindRow = chosenKindRow();
    const KindRow& kind = kKinds[kindRow];
    const bool onSelection = selectionChosen();
    const QString scope = onSelection ? kSelection : kWholeLog;
    const std::optional<kl::CatchPeriod> period = periodChooser->period();
    if (!period) {
        // The chart shown stays until the dates typed make a period.
        controls::setLineText(countLine, periodChooser->problem());
        return;
    }
    QString title = utf8(kind.title) + QStringLiteral(": ") + scope.toLower();
    if (!period->wholeLog()) title += QChar(' ') + periodChooser->description();
    // Held until the new period's count is done: a cancel goes back to them.
    std::vector<std::optional<kl::ChartSeries>> earlier;
    std::optional<kl::CatchPeriod> earlierPeriod;
    if (period != countedPeriod_) {
        earlier = std::exchange(counted_, std::vector<std::optional<kl::ChartSeries>>(counted_.size()));
        earlierPeriod = std::exchange(countedPeriod_, *period);
    }
    if (catches_.rowCount() == 0) {
        chartBox->hide();
        nothingNotice->show();
        countLine->clear();
        saveButton->setEnabled(false);
        return;
    }
    chartBox->show();
    nothingNotice->hide();
    saveButton->setEnabled(true);

    // The window is modal, so neither the rows nor the selection change
    // while it is open: each series is counted once, however often it is shown.
    std::optional<kl::ChartSeries>& counted =
        counted_[(onSelection ? kKindCount : 0) + static_cast<std::size_t>(kindRow)];
    if (!counted) {
        counted = countSeries(kind.kind, onSelection);
        if (!counted) {
            // Cancelled: the chart shown stays, and so does what it was chosen by.
            std::vector<QSignalBlocker> quiet;
            quiet.emplace_back(kindChooser);
            for (QRadioButton* choice : {wholeLogChoice, selectionChoice}) quiet.emplace_back(choice);
            kindChooser->setCurrentIndex(shownKindRow_);
            (shownSelection_ ? selectionChoice : wholeLogChoice)->setChecked(true);
            if (earlierPeriod) {
                counted_ = std::move(earlier);
                countedPeriod_ = *earlierPeriod;
            }
            periodChooser->putBack(countedChoice_);
            return;
        }
        if (kind.kind == kl::ChartKind::Day) kl::putNewestFirst(*counted);
    }
    shownKindRow_ = kindRow;
    shownSelection_ = onSelection;
    countedChoice_ = periodChooser->choice();
    // The order is the kind's own unless largest first is chosen: a copy of
    // the bars, not a count again.
    std::optional<kl::ChartSeries> reordered;
    if (countOrderChoice->isChecked()) {
        reordered = *counted;
        kl::orderBars(*reordered, kl::ChartOrder::Count);
    }
    const kl::ChartSeries& series = reordered ? *reordered : *counted;

    BarChart::Content content;
    content.title = title;
    content.keyTitle = utf8(kind.keyAxis);
    content.countTitle = kCountAxis;
    content.orientation = kind.orientation;
    content.bars.reserve(series.bars.size() + 1);
    // Dates are the log's own text, of any length. A log whose dates never
    // repeat has a bar for each catch: their keys are laid down in one
    // text, each bar's key showing its part of it, instead of a string each
    // that, freed, the process would keep.
    auto keyTexts = std::make_shared<QString>();
    std::vector<qsizetype> keyEnds;
    keyEnds.reserve(series.bars.size());
    for (const kl::ChartBar& bar : series.bars) {
        *keyTexts += kl::qt::shownText(bar.key);
        keyEnds.push_back(keyTexts->size());
    }
    keyTexts->squeeze();
    qsizetype keyStart = 0;
    for (std::size_t i = 0; i < series.bars.size(); ++i) {
        content.bars.push_back(
            {QString::fromRawData(keyTexts->constData() + keyStart, keyEnds[i] - keyStart), series.bars[i].count});
        keyStart = keyEnds[i];
    }
    content.keyTexts = std::move(keyTexts);
    if (series.unkeyed > 0) content.bars.push_back({toQ(kl::kNoChartKey), series.unkeyed});

    // What a screen reader says about the chart: what a bar is, and every bar.
    const QString noKey = utf8(kind.noKey);
    QString description = QStringLiteral("Столбчатая диаграмма: ") + utf8(kind.whatCounted) + QStringLiteral(". ");
    if (series.unkeyed > 0) description += QStringLiteral("Столбец «-» — уловы ") + noKey + QStringLiteral(". ");
    description += QStringLiteral("Учтено уловов: ") + number(series.counted) + QStringLiteral(". ");
    // A log whose dates never repeat has a bar for every catch: read out in
    // full, millions of them would only stall the reader, so a long chart
    // is told by its count of bars and its first ones.
    constexpr std::size_t kSpokenBars = 200;
    if (content.bars.empty()) {
        description += QStringLiteral("Столбцов нет.");
    } else {
        const std::size_t spoken = std::min(content.bars.size(), kSpokenBars);
        if (spoken < content.bars.size()) {
            description += QStringLiteral("Всего столбцов: ") + number(static_cast<std::int64_t>(content.bars.size())) +
                           QStringLiteral(". Первые ") + number(static_cast<std::int64_t>(spoken)) +
                           QStringLiteral(": ");
        } else {
            description += QStringLiteral("Столбцы: ");
        }
        for (std::size_t i = 0; i < spoken; ++i) {
            if (i > 0) description += QStringLiteral("; ");
            description += content.bars[i].key + QStringLiteral(" — ") + number(content.bars[i].count);
        }
        description += QChar('.');
    }

    // Every name gets a line of its own, scrolled when there are many.
    chart->setContent(std::move(content));
    const int height = chart->neededHeight();
    chart->setMinimumHeight(height);
    chart->resize(chartBox->viewport()->width(), std::max(height, chartBox->viewport()->height()));
    chart->setAccessibleName(title);
    chart->setAccessibleDescription(description);

    QString line = QStringLiteral("Учтено уловов: ") + number(series.counted);
    if (series.unkeyed > 0) {
        line += QStringLiteral(", из них ") + noKey + QStringLiteral(" (столбец «-»): ") + number(series.unkeyed);
    }
    controls::setLineText(countLine, line);
}

std::optional<kl::ChartSeries> TCatchCharts::countSeries(kl::ChartKind kind, bool onSelection) {
    // The opening's chart, by the hour, is counted from the rows' keys at
    // once; a long count of days once the window is there shows the load's bar.
    const kl::CatchPeriod& period = countedPeriod_;
    if (!isVisible()) {
        return onSelection ? kl::chartSeries(catches_, kind, selection_, kl::CountProgress{}, period)
                           : kl::chartSeries(catches_, kind, kl::CountProgress{}, period);
    }
    LoadProgress progress(this);
    const kl::CountProgress step = [&progress](std::uint64_t done, std::uint64_t total) {
        return progress.step(done, total);
    };
    return onSelection ? kl::chartSeries(catches_, kind, selection_, step, period)
                       : kl::chartSeries(catches_, kind, step, period);
}

bool TCatchCharts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart && event->type() == QEvent::KeyPress) {
        QScrollBar* bar = chartBox->verticalScrollBar();
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
            case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
            case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
            case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
            case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return true;
            case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); return true;
            default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCatchCharts::savePictureClick() {
    Dialogs::FileRequest request;
    request.filter = kPngFilter;
    request.directory = lastSaved_.isEmpty() ? appState().workingFolder : QFileInfo(lastSaved_).path();
    request.selectedFile = lastSaved_.isEmpty() ? QStringLiteral("Графики улова.png") : lastSaved_;
    request.defaultSuffix = QStringLiteral("png");
    request.confirmOverwrite = false;  // asked below, through the message boxes a test can answer
    const QString chosen = Dialogs::getSaveFileName(this, request);
    if (chosen.isEmpty()) return;
    appState().workingFolder = folderText(QFileInfo(chosen).absolutePath());
    if (QFileInfo::exists(chosen)) {
        const QString question = QStringLiteral("Файл «") + QFileInfo(chosen).fileName() +
                                 QStringLiteral("» уже существует.\nЗаменить его?");
        if (Dialogs::question(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
            QMessageBox::Yes) {
            return;
        }
    }
    lastSaved_ = chosen;

    try {
        if (!saveChartPicture(*chart, kl::qt::toPath(chosen))) {
            Dialogs::errorReport(this, QStringLiteral("Не удалось получить картинку графика"));
        }
    } catch (const kl::Error& e) {
        Dialogs::errorReport(this, toQ(e.message()));
    }
}
