#pragma once

#include "bar_chart.h"
#include "chart_series.h"
#include "period_chooser.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class LogDocument;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace kl {
class CatchStore;
}

// "Графики улова": the catches counted by hour, bait, base, species, day,
// location, depth, weight, month or weekday, over the whole log or the
// current selection and a period, drawn as bars in the kind's order or
// largest first.
class TCatchCharts : public QDialog {
    Q_OBJECT
public:
    // The store and the selection outlive the window: it is modal, so
    // neither can change while it is open.
    TCatchCharts(QWidget* owner, const kl::CatchStore& catches, std::span<const std::uint32_t> selection);
    // The document's catches and selection.
    TCatchCharts(QWidget* owner, const LogDocument& document);

    QLabel* kindCaption = nullptr;  // "Что считать"
    QComboBox* kindChooser = nullptr;
    QLabel* scopeCaption = nullptr;  // "Какие уловы"
    QRadioButton* wholeLogChoice = nullptr;
    QRadioButton* selectionChoice = nullptr;
    QLabel* orderCaption = nullptr;  // "Порядок столбцов"
    QRadioButton* listOrderChoice = nullptr;
    QRadioButton* countOrderChoice = nullptr;  // largest count first
    PeriodChooser* periodChooser = nullptr;
    QScrollArea* chartBox = nullptr;
    BarChart* chart = nullptr;
    QLabel* nothingNotice = nullptr;  // said instead of the chart when there is nothing to count
    QLabel* countLine = nullptr;      // how many catches were counted
    QPushButton* saveButton = nullptr;  // "Сохранить картинку"
    QPushButton* closeButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Redraw();
    void savePictureClick();

    // The drop-down's row, within its entries.
    int chosenKindRow() const;
    // Nothing when the count was cancelled.
    std::optional<kl::ChartSeries> countSeries(kl::ChartKind kind, bool onSelection);
    bool selectionChosen() const;

    const kl::CatchStore& catches_;
    std::span<const std::uint32_t> selection_;
    // By scope (whole log, selection), then by kind in the drop-down's order.
    std::vector<std::optional<kl::ChartSeries>> counted_;
    QString lastSaved_;
    // The period the series held were counted over, and as its chooser showed it.
    kl::CatchPeriod countedPeriod_;
    PeriodChooser::Choice countedChoice_;
    // What the chart shown was counted by: its row in the drop-down, its scope.
    int shownKindRow_ = 0;
    bool shownSelection_ = false;
};
