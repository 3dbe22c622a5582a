#pragma once

#include "bar_chart.h"
#include "chart_series.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class LogDocument;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace kl {
class CatchStore;
}

// "Графики улова": the catches counted by hour, bait, base, species or day, over
// the whole log or the current selection, drawn as bars.
class TCatchCharts : public QDialog {
    Q_OBJECT
public:
    // The store and the selection outlive the window: it is modal, so
    // neither can change while it is open.
    TCatchCharts(QWidget* owner, const kl::CatchStore& catches, std::span<const std::uint32_t> selection);
    // The document's catches and selection.
    TCatchCharts(QWidget* owner, const LogDocument& document);

    QLabel* Label1 = nullptr;  // "Что считать"
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label2 = nullptr;  // "Какие уловы"
    QRadioButton* RadioButton1 = nullptr;  // whole log
    QRadioButton* RadioButton2 = nullptr;  // selection
    QScrollArea* ScrollBox1 = nullptr;
    BarChart* ChartView1 = nullptr;
    QLabel* Label3 = nullptr;  // said instead of the chart when there is nothing to count
    QLabel* Label4 = nullptr;  // how many catches were counted
    QPushButton* Button1 = nullptr;  // "Сохранить картинку"
    QPushButton* CloseCharts = nullptr;

    // The drop-down's entries, in the order of its rows.
    static constexpr kl::ChartKind kKinds[] = {kl::ChartKind::Hour, kl::ChartKind::Bait, kl::ChartKind::Base,
                                              kl::ChartKind::Species, kl::ChartKind::Day};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Redraw();
    void Button1Click();
    void CloseChartsClick();

    kl::ChartKind chosenKind() const;
    // Nothing when the count was cancelled.
    std::optional<kl::ChartSeries> countSeries(kl::ChartKind kind, bool onSelection);
    bool selectionChosen() const;

    const kl::CatchStore& catches_;
    std::span<const std::uint32_t> selection_;
    // By scope (whole log, selection), then by kind as kKinds orders them.
    std::array<std::array<std::optional<kl::ChartSeries>, std::size(kKinds)>, 2> counted_;
    QButtonGroup* scope_ = nullptr;
    QString lastSaved_;
    // What the chart shown was counted by: its row in the drop-down, its scope.
    int shownKindRow_ = 0;
    bool shownSelection_ = false;
};
