#include "CatchCharts.h"

#include "application.h"
#include "app_state.h"
#include "catch_store.h"
#include "controls.h"
#include "dialogs.h"
#include "errors.h"
#include "file_io.h"
#include "safe_save.h"
#include "fonts.h"
#include "growing_layout.h"
#include "int_text.h"
#include "load_progress.h"
#include "log_document.h"
#include "png_stream.h"
#include "text.h"
#include "window_size.h"

#include <QButtonGroup>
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

namespace {

constexpr QSize kDesignedClient(720, 564);

struct KindTexts {
    QString choice;       // the drop-down's entry
    QString title;        // above the chart
    QString keyAxis;      // the axis of the keys
    QString whatCounted;  // for a screen reader: what one bar is
    QString noKey;        // the catches under "-"
};

KindTexts textsOf(kl::ChartKind kind) {
    switch (kind) {
        case kl::ChartKind::Hour:
            return {QStringLiteral("По часам"), QStringLiteral("Улов по часам"), QStringLiteral("Час"),
                    QStringLiteral("число уловов за каждый час суток, от 0 до 23"),
                    QStringLiteral("без часа от 0 до 23")};
        case kl::ChartKind::Bait:
            return {QStringLiteral("По наживкам"), QStringLiteral("Улов по наживкам"), QStringLiteral("Наживка"),
                    QStringLiteral("число уловов на каждую наживку, на которую что-то поймано"),
                    QStringLiteral("с наживкой не из списка")};
        case kl::ChartKind::Base:
            return {QStringLiteral("По базам"), QStringLiteral("Улов по базам"), QStringLiteral("База"),
                    QStringLiteral("число уловов на каждой базе, где что-то поймано"),
                    QStringLiteral("с базой не из списка")};
        case kl::ChartKind::Day:
            return {QStringLiteral("По дням"), QStringLiteral("Улов по дням"), QStringLiteral("Дата"),
                    QStringLiteral("число уловов за каждый день, от первого к последнему; даты в другой записи — в конце"),
                    QString()};
        case kl::ChartKind::Species:
            break;
    }
    return {QStringLiteral("По видам рыб"), QStringLiteral("Улов по видам рыб"), QStringLiteral("Вид рыбы"),
            QStringLiteral("число уловов каждого пойманного вида рыбы"),
            QStringLiteral("с видом рыбы не из списка")};
}

const QString kCountAxis = QStringLiteral("Число уловов");
const QString kWholeLog = QStringLiteral("Весь журнал");
const QString kSelection = QStringLiteral("Выборка");
const QString kNothingToCount = QStringLiteral("В журнале улова нет ни одного улова: графику нечего показать.");
const QString kPngFilter = QStringLiteral("Рисунок PNG (*.png);;Все файлы (*)");

QString number(std::int64_t value) { return toQ(kl::intToText(value)); }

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
    : QDialog(owner), catches_(catches), selection_(selection) {
    setObjectName(QStringLiteral("CatchCharts"));
    setWindowTitle(QStringLiteral("Графики улова"));
    // The controls below are laid out in a 720×564 client area; the outer
    // size, which the secondary-window procedure keeps, adds the frame the
    // window manager gave the main window, so nothing here has to scroll.
    // Made larger, the window gives the room to the picture.
    const QMargins frame = owner ? OuterSize::frameOf(owner->window()) : QMargins();
    resize(kDesignedClient.width() + frame.left() + frame.right(),
           kDesignedClient.height() + frame.top() + frame.bottom());
    setFont(fonts::windowFont());

    // The controls stand on a page that scrolls on a screen too small for
    // it and grows with a window made larger.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("chartsPage"));
    page->resize(kDesignedClient);

    const QFont captionFont = fonts::arial(13);
    Label1 = controls::label(page, "Label1", QStringLiteral("Что считать"), captionFont, {16, 12, 200, 16});
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(16, 32, 200, 21);
    for (kl::ChartKind kind : kKinds) ComboBox1->addItem(textsOf(kind).choice);
    ComboBox1->setCurrentIndex(0);
    controls::nameChooser(ComboBox1, Label1->text());
    Label1->setBuddy(ComboBox1);

    Label2 = controls::label(page, "Label2", QStringLiteral("Какие уловы"), captionFont, {240, 12, 240, 16});
    RadioButton1 = new QRadioButton(QStringLiteral("Весь &журнал"), page);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(240, 32, 120, 21);
    RadioButton2 = new QRadioButton(QStringLiteral("Вы&борка"), page);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(368, 32, 120, 21);
    scope_ = new QButtonGroup(this);
    scope_->addButton(RadioButton1);
    scope_->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    // The selection is offered only when the selection table holds rows.
    RadioButton2->setEnabled(!selection_.empty());
    RadioButton2->setAccessibleDescription(selection_.empty()
                                               ? QStringLiteral("Недоступно: таблица выборки пуста")
                                               : QStringLiteral("Уловы из таблицы выборки"));
    RadioButton1->setAccessibleDescription(QStringLiteral("Все уловы загруженного журнала"));

    ScrollBox1 = new QScrollArea(page);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setGeometry(16, 64, 688, 408);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chart view itself takes the focus and passes scrolling keys on.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ChartView1 = new BarChart;
    ChartView1->setObjectName(QStringLiteral("ChartView1"));
    ChartView1->setFont(fonts::windowFont());
    ChartView1->setFocusPolicy(Qt::StrongFocus);
    ChartView1->installEventFilter(this);
    ScrollBox1->setWidget(ChartView1);

    Label3 = controls::label(page, "Label3", kNothingToCount, captionFont, {16, 64, 688, 408});
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);
    Label3->setFrameShape(QFrame::StyledPanel);
    Label3->hide();

    Label4 = new QLabel(page);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(16, 478, 688, 32);
    Label4->setWordWrap(true);
    Label4->setTextFormat(Qt::PlainText);

    Button1 = controls::button(page, "Button1", QStringLiteral("&Сохранить картинку"), captionFont,
                               {16, 520, 180, 33});
    CloseCharts = controls::button(page, "CloseCharts", QStringLiteral("&Выход"), captionFont, {623, 524, 81, 25});

    auto* growing = new GrowingLayout(page, [] { return kDesignedClient; });
    // Past the choices above it and short of the exit button below it, so
    // that only the picture and the line under it widen.
    growing->growColumns(496, 608);
    growing->growRows(64, 472);
    for (QWidget* picture : {static_cast<QWidget*>(ScrollBox1), static_cast<QWidget*>(Label3)}) {
        growing->stretch(picture, Qt::Horizontal | Qt::Vertical);
    }
    growing->stretch(Label4, Qt::Horizontal);
    growing->start();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OuterSize::scrollingPage(page));

    controls::setTabOrder({ComboBox1, RadioButton1, RadioButton2, ChartView1, Button1, CloseCharts});
    ComboBox1->setFocus();

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, guardedSlot(this, &TCatchCharts::Redraw));
    for (QRadioButton* scope : {RadioButton1, RadioButton2}) {
        connect(scope, &QRadioButton::toggled, this, [this](bool on) {
            if (on) guarded([this] { Redraw(); });
        });
    }
    connect(Button1, &QPushButton::clicked, this, guardedSlot(this, &TCatchCharts::Button1Click));
    connect(CloseCharts, &QPushButton::clicked, this, guardedSlot(this, &TCatchCharts::CloseChartsClick));

    Redraw();
}

TCatchCharts::TCatchCharts(QWidget* owner, const LogDocument& document)
    : TCatchCharts(owner, document.log().catches(), std::span<const std::uint32_t>(document.log().selection())) {}

kl::ChartKind TCatchCharts::chosenKind() const {
    const int row = std::clamp(ComboBox1->currentIndex(), 0, static_cast<int>(std::size(kKinds)) - 1);
    return kKinds[row];
}

bool TCatchCharts::selectionChosen() const { return RadioButton2->isChecked() && !selection_.empty(); }

void TCatchCharts::Redraw() {
    const kl::ChartKind kind = chosenKind();
    const KindTexts texts = textsOf(kind);
    const bool onSelection = selectionChosen();
    const QString scope = onSelection ? kSelection : kWholeLog;
    const QString title = texts.title + QStringLiteral(": ") + scope.toLower();

    if (catches_.rowCount() == 0) {
        ScrollBox1->hide();
        Label3->show();
        Label4->clear();
        Button1->setEnabled(false);
        return;
    }
    ScrollBox1->show();
    Label3->hide();
    Button1->setEnabled(true);

    // The window is modal, so neither the rows nor the selection change
    // while it is open: each series is counted once, however often it is shown.
    const auto kindRow = static_cast<std::size_t>(std::find(std::begin(kKinds), std::end(kKinds), kind) - kKinds);
    std::optional<kl::ChartSeries>& counted = counted_[onSelection ? 1 : 0][kindRow];
    if (!counted) {
        counted = countSeries(kind, onSelection);
        if (!counted) {
            // Cancelled: the chart shown stays, and so does what it was chosen by.
            const QSignalBlocker quiet(ComboBox1);
            const QSignalBlocker still(RadioButton1);
            const QSignalBlocker stay(RadioButton2);
            ComboBox1->setCurrentIndex(shownKindRow_);
            (shownSelection_ ? RadioButton2 : RadioButton1)->setChecked(true);
            return;
        }
    }
    shownKindRow_ = static_cast<int>(kindRow);
    shownSelection_ = onSelection;
    const kl::ChartSeries& series = *counted;

    BarChart::Content content;
    content.title = title;
    content.keyTitle = texts.keyAxis;
    content.countTitle = kCountAxis;
    // Hours read left to right, names top to bottom in list order.
    content.orientation = kind == kl::ChartKind::Hour ? Qt::Vertical : Qt::Horizontal;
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
    QString description = QStringLiteral("Столбчатая диаграмма: ") + texts.whatCounted + QStringLiteral(". ");
    if (series.unkeyed > 0) description += QStringLiteral("Столбец «-» — уловы ") + texts.noKey + QStringLiteral(". ");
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
    ChartView1->setContent(std::move(content));
    const int height = ChartView1->neededHeight();
    ChartView1->setMinimumHeight(height);
    ChartView1->resize(ScrollBox1->viewport()->width(), std::max(height, ScrollBox1->viewport()->height()));
    ChartView1->setAccessibleName(title);
    ChartView1->setAccessibleDescription(description);

    QString line = QStringLiteral("Учтено уловов: ") + number(series.counted);
    if (series.unkeyed > 0) {
        line += QStringLiteral(", из них ") + texts.noKey + QStringLiteral(" (столбец «-»): ") + number(series.unkeyed);
    }
    controls::setLineText(Label4, line);
}

std::optional<kl::ChartSeries> TCatchCharts::countSeries(kl::ChartKind kind, bool onSelection) {
    // The opening's chart, by the hour, is counted from the rows' keys at
    // once; a long count of days once the window is there shows the load's bar.
    if (!isVisible()) return onSelection ? kl::chartSeries(catches_, kind, selection_) : kl::chartSeries(catches_, kind);
    LoadProgress progress(this);
    const kl::CountProgress step = [&progress](std::uint64_t done, std::uint64_t total) {
        return progress.step(done, total);
    };
    return onSelection ? kl::chartSeries(catches_, kind, selection_, step) : kl::chartSeries(catches_, kind, step);
}

bool TCatchCharts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ChartView1 && event->type() == QEvent::KeyPress) {
        QScrollBar* bar = ScrollBox1->verticalScrollBar();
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

void TCatchCharts::Button1Click() {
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
        if (!saveChartPicture(*ChartView1, kl::qt::toPath(chosen))) {
            Dialogs::errorReport(this, QStringLiteral("Не удалось получить картинку графика"));
        }
    } catch (const kl::Error& e) {
        Dialogs::errorReport(this, toQ(e.message()));
    }
}

void TCatchCharts::CloseChartsClick() { close(); }
