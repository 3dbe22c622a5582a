/*
 * Lays out a list of period kinds and two date edits in a row, and turns their state into a
 * kl::CatchPeriod, a complaint or words for a result line. The list's row number is the shared
 * key, indexing both kKinds and kKindTexts. A new kind goes through kindChosen, which enables or
 * disables the dates before it emits periodChanged; typing in a date emits it directly. No result
 * is cached: the period, the complaint and the words are worked out from the controls at each
 * call.
 */
#include "period_chooser.h"

#include <QSignalBlocker>

#include "controls.h"
#include "text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>

namespace {

// By kKinds' order: the entry, and its words in a result line.
struct KindTexts {
    const char* entry;
    const char* words;
};
// Sized from kKinds, so a row too many does not compile, while a missing one would be filled with
// null pointers. The last row has no words because description makes them from the dates.
constexpr std::array<KindTexts, std::size(PeriodChooser::kKinds)> kKindTexts = {{
    {"весь журнал", "за весь журнал"},
    {"сегодня", "за сегодня"},
    {"последние 7 дней", "за последние 7 дней"},
    {"этот месяц", "за этот месяц"},
    {"этот год", "за этот год"},
    {"с даты по дату", ""},
}};

QLineEdit* dateEdit(QWidget* parent, const char* name, const QString& spoken) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(10);
    edit->setPlaceholderText(QStringLiteral("ДД.ММ.ГГГГ"));
    edit->setAccessibleName(spoken);
    edit->setAccessibleDescription(QStringLiteral("Дата в виде ДД.ММ.ГГГГ; пустое поле — без ограничения"));
    // The sample has one digit more than a ten-character date, which with the 12 pixels leaves
    // some room to spare.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    controls::pasteGuard(edit);
    return edit;
}

// A date edit's text as a period's end: nothing for an empty edit; false
// when the text is no date of the calendar.
bool readEnd(const QLineEdit* edit, std::optional<std::chrono::year_month_day>& end) {
    const QString text = edit->text().trimmed();
    // Cleared first, so that the early return for an empty edit leaves an open end whatever the
    // caller passed in.
    end.reset();
    if (text.isEmpty()) return true;
    end = kl::readLogDate(kl::qt::toUtf8(text));
    return end.has_value();
}

}  // namespace

PeriodChooser::PeriodChooser(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PeriodChooser"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    KindCaption = new QLabel(QStringLiteral("&Период:"), this);
    KindCaption->setObjectName(QStringLiteral("KindCaption"));
    PeriodKind = new QComboBox(this);
    PeriodKind->setObjectName(QStringLiteral("PeriodKind"));
    for (const KindTexts& texts : kKindTexts) PeriodKind->addItem(QString::fromUtf8(texts.entry));
    controls::nameChooser(PeriodKind, QStringLiteral("Период"));
    PeriodKind->setAccessibleDescription(QStringLiteral("За какие дни считать уловы"));
    KindCaption->setBuddy(PeriodKind);

    FromCaption = new QLabel(QStringLiteral("&с"), this);
    FromCaption->setObjectName(QStringLiteral("FromCaption"));
    FromDate = dateEdit(this, "FromDate", QStringLiteral("Начало периода"));
    FromCaption->setBuddy(FromDate);
    ToCaption = new QLabel(QStringLiteral("п&о"), this);
    ToCaption->setObjectName(QStringLiteral("ToCaption"));
    ToDate = dateEdit(this, "ToDate", QStringLiteral("Конец периода"));
    ToCaption->setBuddy(ToDate);
    for (QLabel* caption : {KindCaption, FromCaption, ToCaption}) caption->setTextFormat(Qt::PlainText);

    for (QWidget* part : std::initializer_list<QWidget*>{KindCaption, PeriodKind, FromCaption, FromDate, ToCaption, ToDate}) {
        row->addWidget(part);
    }
    row->addStretch(1);
    setFocusProxy(PeriodKind);
    setTabOrder(PeriodKind, FromDate);
    setTabOrder(FromDate, ToDate);

    connect(PeriodKind, &QComboBox::currentIndexChanged, this, &PeriodChooser::kindChosen);
    connect(FromDate, &QLineEdit::textChanged, this, &PeriodChooser::periodChanged);
    connect(ToDate, &QLineEdit::textChanged, this, &PeriodChooser::periodChanged);
    // Called by hand: the first entry became current while the list was being filled, before the
    // connection was made. Without this the date edits would start enabled.
    kindChosen();
}

PeriodChooser::Choice PeriodChooser::choice() const {
    return {PeriodKind->currentIndex(), FromDate->text(), ToDate->text()};
}

void PeriodChooser::putBack(const Choice& choice) {
    // Blocks this object's signals, not those of its controls: the list still reaches kindChosen,
    // which sets the date edits' enabled state, but the periodChanged it emits goes nowhere.
    const QSignalBlocker quiet(this);
    PeriodKind->setCurrentIndex(choice.kind);
    FromDate->setText(choice.from);
    ToDate->setText(choice.to);
}

kl::PeriodKind PeriodChooser::kind() const {
    const int at = PeriodKind->currentIndex();
    // The list gives -1 when no entry is current, which counts as the whole log.
    return at >= 0 ? kKinds[at] : kl::PeriodKind::WholeLog;
}

void PeriodChooser::setKind(kl::PeriodKind kind) {
    for (std::size_t at = 0; at < std::size(kKinds); ++at) {
        // The list signals only a real change, so setting the kind already shown announces
        // nothing.
        if (kKinds[at] == kind) PeriodKind->setCurrentIndex(static_cast<int>(at));
    }
}

void PeriodChooser::kindChosen() {
    const bool between = kind() == kl::PeriodKind::Between;
    for (QWidget* part : std::initializer_list<QWidget*>{FromCaption, FromDate, ToCaption, ToDate}) part->setEnabled(between);
    emit periodChanged();
}

std::optional<kl::CatchPeriod> PeriodChooser::period() const {
    if (kind() != kl::PeriodKind::Between) return kl::CatchPeriod::of(kind(), kl::periodToday());
    std::optional<std::chrono::year_month_day> from, to;
    if (!readEnd(FromDate, from) || !readEnd(ToDate, to)) return std::nullopt;
    // One day may be both start and end; only an end before the start is refused. With either end
    // open there is nothing to compare.
    if (from && to && std::chrono::sys_days(*to) < std::chrono::sys_days(*from)) return std::nullopt;
    return kl::CatchPeriod::between(from, to);
}

// Repeats period's checks in the same order, so the two have to be changed together.
QString PeriodChooser::problem() const {
    if (kind() != kl::PeriodKind::Between) return {};
    std::optional<std::chrono::year_month_day> from, to;
    if (!readEnd(FromDate, from)) return QStringLiteral("Начало периода — не дата вида ДД.ММ.ГГГГ.");
    if (!readEnd(ToDate, to)) return QStringLiteral("Конец периода — не дата вида ДД.ММ.ГГГГ.");
    if (from && to && std::chrono::sys_days(*to) < std::chrono::sys_days(*from)) {
        return QStringLiteral("Начало периода позже его конца.");
    }
    return {};
}

QString PeriodChooser::description() const {
    const kl::PeriodKind chosen = kind();
    if (chosen != kl::PeriodKind::Between) {
        return QString::fromUtf8(kKindTexts[static_cast<std::size_t>(std::max(0, PeriodKind->currentIndex()))].words);
    }
    const auto period = this->period();
    if (!period) return {};
    QString words;
    if (period->from()) words += QStringLiteral("с ") + kl::qt::toQ(kl::logDateText(*period->from()));
    if (period->to()) words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("по ") +
                               kl::qt::toQ(kl::logDateText(*period->to()));
    // One open end leaves just the other's words, such as "с 01.01.2024"; with both open there are
    // none, and this text stands in.
    return words.isEmpty() ? QStringLiteral("за все дни с датой") : words;
}
