#pragma once

#include "catch_period.h"

#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// The days a window counts: the whole log, today, the last seven days, this
// month, this year, or from one date to another as the log writes them
// (DD.MM.YYYY; an empty edit leaves that end open). A window lays it out as
// one control and counts again on periodChanged.
class PeriodChooser : public QWidget {
    Q_OBJECT
public:
    explicit PeriodChooser(QWidget* parent);

    QLabel* KindCaption = nullptr;  // "Период"
    QComboBox* PeriodKind = nullptr;
    QLabel* FromCaption = nullptr;
    QLineEdit* FromDate = nullptr;
    QLabel* ToCaption = nullptr;
    QLineEdit* ToDate = nullptr;

    // The entries of PeriodKind, in the order of its rows.
    static constexpr kl::PeriodKind kKinds[] = {kl::PeriodKind::WholeLog,    kl::PeriodKind::Today,
                                               kl::PeriodKind::LastSevenDays, kl::PeriodKind::ThisMonth,
                                               kl::PeriodKind::ThisYear,     kl::PeriodKind::Between};

    kl::PeriodKind kind() const;
    void setKind(kl::PeriodKind kind);
    // The period chosen, today's periods counted from kl::periodToday();
    // nothing while the dates typed make none (see problem).
    std::optional<kl::CatchPeriod> period() const;
    // Why the dates typed make no period; empty when they make one.
    QString problem() const;
    // The period in words, for a result line: "за весь журнал", "с 01.01.2024 по 31.01.2024".
    QString description() const;

    // What the controls show, to put back when a count over a new choice is
    // cancelled: the window still shows the period it counted before.
    struct Choice {
        int kind = 0;
        QString from, to;
        bool operator==(const Choice&) const = default;
    };
    Choice choice() const;
    // Without announcing it: nothing needs counting again.
    void putBack(const Choice& choice);

signals:
    // The choice or a date changed; period() may be nothing now.
    void periodChanged();

private:
    void kindChosen();
};
