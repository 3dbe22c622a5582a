/*
 * Draws a bar chart with its bars lying or standing, a rounded count axis, labels and titles.
 * setContent stores the bars and derives the axis scale and the room for the keys. Painting then
 * computes all positions anew from that state, the widget's size and its fonts: plotArea gives the
 * inner rectangle, slot and lengthOf scale into it, and barRect and countRect build on those. Only
 * bars near the exposed area are drawn, which keeps long lists quick to scroll. A change of font
 * measures the keys again, and the constructor registers the chart with the accessibility system.
 */
#include "bar_chart.h"

#include "fonts.h"
#include "int_text.h"
#include "text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 4;         // between a label and what it names
constexpr int kLineHeight = 30;  // one horizontal bar's line in a long list
constexpr double kThickness = 0.7;  // of a bar's slot

const QColor kBarColour(0x20, 0x9f, 0xdf);
const QColor kGridColour(0xe0, 0xe0, 0xe0);
using kl::qt::number;

const QColor kAxisColour(0x80, 0x80, 0x80);

QFont titleFont() { return fonts::arial(13); }
QFont axisTitleFont() { return fonts::arial(12); }

// The toolkit passes a class name as the key, so renaming the class means changing the string
// here. The widget check has to come before the cast, and a null result leaves the object to the
// other factories.
QAccessibleInterface* barChartFactory(const QString& key, QObject* object) {
    if (key == QLatin1String("BarChart") && object && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    }
    return nullptr;
}

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    installBarChartAccessibility();
    // This promises that paintEvent covers every exposed pixel itself, so the toolkit erases
    // nothing beforehand. Without the white fill there, old pixels would show through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
}

void BarChart::setContent(Content content) {
    content_ = std::move(content);
    std::int64_t most = 0;
    for (const Bar& bar : content_.bars) most = std::max(most, bar.count);
    // The 15 percent on top leaves room for the count written past the longest bar, and the floor
    // of 1 keeps the scale above zero for an empty chart. With a longest bar of 100, top is 115,
    // the step grows 1, 2, 5, 10, 20 and stops at 115 / 20 = 5.75, and the axis ends at 6 * 20 =
    // 120. The axis thus has at most eight steps, and lengthOf can divide by its end.
    const double top = std::max(1.0, static_cast<double>(most) * 1.15);
    double step = 1;
    for (int i = 0; top / step > 8; ++i) step *= (i % 3 == 1) ? 2.5 : 2;  // 1, 2, 5, 10, 20, 50, ...
    countStep_ = static_cast<std::int64_t>(step);
    countMax_ = static_cast<std::int64_t>(std::ceil(top / step)) * countStep_;

    measureKeys();
    updateGeometry();
    update();
}

void BarChart::measureKeys() {
    // Measured once per content or font rather than on every paint: a list
    // of days can be thousands long.
    keyLabelWidth_ = 0;
    // Standing bars take their keys' room from the slot width, so the measured width stays 0 for
    // them.
    if (content_.orientation != Qt::Horizontal) return;
    // Measuring is shaping, about a microsecond a key: a log whose dates
    // never repeat would spend seconds on millions of them. The first keys
    // set the labels' room; a later one wider than all of them is elided,
    // as any key is that is wider than its third of the chart.
    constexpr std::size_t kMeasuredKeys = 10000;
    const QFontMetrics metrics(font());
    const std::size_t measured = std::min(content_.bars.size(), kMeasuredKeys);
    for (std::size_t i = 0; i < measured; ++i) {
        keyLabelWidth_ = std::max(keyLabelWidth_, metrics.horizontalAdvance(content_.bars[i].key));
    }
    // Eliding measures by the glyphs' fractional widths, which a whole key
    // can just exceed.
    if (keyLabelWidth_ > 0) keyLabelWidth_ += 2;
}

void BarChart::changeEvent(QEvent* event) {
    // The label room is cached, so a new font would otherwise keep the old font's widths.
    if (event->type() == QEvent::FontChange) measureKeys();
    QWidget::changeEvent(event);
}

// Zero means that standing bars ask for no particular height. Twelve lying bars need 12 * 30 + 120
// = 480. The number of bars is capped before multiplying, which keeps the result under the
// toolkit's largest widget size and the int from overflowing; beyond the cap the slots get
// narrower.
int BarChart::neededHeight() const {
    if (content_.orientation != Qt::Horizontal) return 0;
    return static_cast<int>(std::min<std::size_t>(content_.bars.size(), QWIDGETSIZE_MAX / kLineHeight - 10)) *
               kLineHeight +
           120;
}

// What is reserved here must match what paintEvent draws outside the plot: the title above, the
// tick labels and an axis title below, the turned title and labels at the left. Lying bars also
// keep half a label free at the right, since the last tick's number is centred on the plot's end.
// The maxima keep a tiny widget from giving a rectangle turned inside out.
QRect BarChart::plotArea() const {
    const QFontMetrics labels(font());
    const QFontMetrics title(titleFont());
    const QFontMetrics axisTitle(axisTitleFont());
    const int top = kMargin + title.height() + kMargin + labels.height();
    const int bottom = height() - kMargin - axisTitle.height() - kGap - labels.height() - kGap;
    if (content_.orientation == Qt::Horizontal) {
        const int left = kMargin + axisTitle.height() + kGap + std::min(keyLabelWidth_, width() / 3) + kGap;
        const int right = width() - kMargin - labels.horizontalAdvance(number(countMax_)) / 2;
        return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
    }
    const int left = kMargin + axisTitle.height() + kGap + labels.horizontalAdvance(number(countMax_)) + kGap;
    const int right = width() - kMargin;
    return QRect(QPoint(left, top), QPoint(std::max(left, right), std::max(top, bottom)));
}

// A fraction of a pixel is possible with many bars, so the result stays a double. An empty chart
// gets the whole room, which avoids a division by zero.
double BarChart::slot() const {
    const QRect plot = plotArea();
    const double room = content_.orientation == Qt::Horizontal ? plot.height() : plot.width();
    return content_.bars.empty() ? room : room / static_cast<double>(content_.bars.size());
}

// Bars and grid lines both go through this, so they agree on the scale. With 300 pixels of room
// and an axis ending at 120, a count of 100 is 250 long.
int BarChart::lengthOf(std::int64_t count) const {
    const QRect plot = plotArea();
    const double room = content_.orientation == Qt::Horizontal ? plot.width() : plot.height();
    return static_cast<int>(std::lround(room * static_cast<double>(count) / static_cast<double>(countMax_)));
}

QRect BarChart::barRect(std::size_t index) const {
    if (index >= content_.bars.size()) return {};
    const QRect plot = plotArea();
    const double width = slot();
    // The start is worked out from the index each time, so rounding does not add up along the
    // chart. With a slot of 20, bar 2 starts at 40 + 20 * 0.3 / 2 = 43 and is 14 thick, leaving 3
    // pixels on either side.
    const double start = static_cast<double>(index) * width + width * (1 - kThickness) / 2;
    const int from = static_cast<int>(std::lround(start));
    const int thickness = std::max(1, static_cast<int>(std::lround(width * kThickness)));
    const int length = lengthOf(content_.bars[index].count);
    if (content_.orientation == Qt::Horizontal) return QRect(plot.left(), plot.top() + from, length, thickness);
    // A rectangle's bottom() is its last row, not the one after it, hence the + 1 that sets the
    // bar's foot on the plot's last row.
    return QRect(plot.left() + from, plot.bottom() + 1 - length, thickness, length);
}

QRect BarChart::countRect(std::size_t index) const {
    if (index >= content_.bars.size()) return {};
    const QFontMetrics labels(font());
    const QRect bar = barRect(index);
    const int width = labels.horizontalAdvance(number(content_.bars[index].count));
    const int height = labels.height();
    if (content_.orientation == Qt::Horizontal) {
        // The bar's end is taken as left plus width because right() is one pixel less. A bar of
        // count 0 has no length, but its number is still placed, just past the axis.
        return QRect(bar.left() + bar.width() + kGap, bar.center().y() - height / 2 + 1, width, height);
    }
    return QRect(bar.center().x() - width / 2 + 1, bar.top() - kGap / 2 - height, width, height);
}

void BarChart::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, Qt::white);

    const QFontMetrics labels(font());
    const QRect plot = plotArea();
    const bool horizontal = content_.orientation == Qt::Horizontal;
    painter.setFont(font());

    // Grid lines and the count axis's ticks.
    for (std::int64_t value = 0; value <= countMax_; value += countStep_) {
        const int at = lengthOf(value);
        const QString text = number(value);
        const int advance = labels.horizontalAdvance(text);
        if (horizontal) {
            const int x = plot.left() + at;
            painter.setPen(kGridColour);
            painter.drawLine(x, std::max(plot.top(), dirty.top()), x, std::min(plot.bottom(), dirty.bottom()));
            painter.setPen(Qt::black);
            painter.drawText(QRect(x - advance / 2 - 1, plot.bottom() + kGap, advance + 2, labels.height()),
                             Qt::AlignCenter, text);
        } else {
            const int y = plot.bottom() - at;
            painter.setPen(kGridColour);
            painter.drawLine(plot.left(), y, plot.right(), y);
            painter.setPen(Qt::black);
            painter.drawText(QRect(plot.left() - kGap - advance - 1, y - labels.height() / 2, advance + 2,
                                   labels.height()),
                             Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

    // Only the bars the paint event reaches.
    const std::size_t count = content_.bars.size();
    std::size_t first = 0, last = count;
    if (count > 0) {
        const double width = slot();
        const double from = horizontal ? dirty.top() - plot.top() : dirty.left() - plot.left();
        const double to = horizontal ? dirty.bottom() - plot.top() : dirty.right() - plot.left();
        // Clamping comes before the cast, since a negative double cannot be converted to an
        // unsigned type. One spare slot at each end allows for rounding. With a slot of 30 and an
        // exposed part from 300 to 600, first is 9 and last is 21, so bars 9 to 20 are drawn.
        first = static_cast<std::size_t>(std::clamp(std::floor(from / width) - 1, 0.0, static_cast<double>(count)));
        last = static_cast<std::size_t>(std::clamp(std::ceil(to / width) + 1, 0.0, static_cast<double>(count)));
    }
    // For lying bars this has to be the same limit as in plotArea, or the keys would not fit the
    // room kept for them.
    const int keyWidth = horizontal ? std::min(keyLabelWidth_, width() / 3) : static_cast<int>(slot());
    for (std::size_t i = first; i < last; ++i) {
        const Bar& bar = content_.bars[i];
        const QRect rect = barRect(i);
        painter.fillRect(rect, kBarColour);
        painter.setPen(Qt::black);
        painter.drawText(countRect(i), Qt::AlignCenter, number(bar.count));
        const QString key = labels.elidedText(bar.key, Qt::ElideRight, std::max(keyWidth, labels.height()));
        if (horizontal) {
            const int middle = rect.center().y();
            painter.drawText(QRect(plot.left() - kGap - keyWidth, middle - labels.height() / 2 + 1, keyWidth,
                                   labels.height()),
                             Qt::AlignRight | Qt::AlignVCenter, key);
        } else {
            const int middle = rect.center().x();
            const int room = std::max(keyWidth, labels.height());
            painter.drawText(QRect(middle - room / 2, plot.bottom() + kGap, room, labels.height()), Qt::AlignCenter,
                             key);
        }
    }

    // The axes themselves, over the bars' feet.
    painter.setPen(kAxisColour);
    if (horizontal) {
        painter.drawLine(plot.left(), std::max(plot.top(), dirty.top()), plot.left(),
                         std::min(plot.bottom(), dirty.bottom()));
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    } else {
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
        painter.drawLine(plot.topLeft(), plot.bottomLeft());
    }

    // The titles: the chart's above, the count axis's under its ticks, the
    // key axis's turned along its side.
    painter.setPen(Qt::black);
    painter.setFont(titleFont());
    painter.drawText(QRect(kMargin, kMargin, width() - 2 * kMargin, QFontMetrics(titleFont()).height()),
                     Qt::AlignCenter, content_.title);
    painter.setFont(axisTitleFont());
    const QFontMetrics axisTitle(axisTitleFont());
    const QRect below(plot.left(), plot.bottom() + kGap + labels.height() + kGap, plot.width(), axisTitle.height());
    const QRect side(kMargin, plot.top(), axisTitle.height(), plot.height());
    painter.drawText(below, Qt::AlignCenter, horizontal ? content_.countTitle : content_.keyTitle);
    // The origin moves to the strip's lower left corner and the axes turn, so the text's width
    // runs up the side; that is why the rectangle swaps height and width. Restoring undoes the
    // turn before the focus frame is drawn.
    painter.save();
    painter.translate(side.left(), side.bottom());
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, side.height(), side.width()), Qt::AlignCenter,
                     horizontal ? content_.keyTitle : content_.countTitle);
    painter.restore();

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The frame surrounds the part in view, not the whole widget, so it stays visible when a
        // tall chart is partly scrolled away.
        option.rect = visibleRegion().boundingRect().adjusted(1, 1, -1, -1);
        option.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void BarChart::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void BarChart::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// Scrolling may shift the pixels already drawn and expose just a strip, which would carry the old
// focus frame along. A full repaint puts it back at the edge of the visible part.
void BarChart::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (hasFocus()) update();
}

// Each chart's constructor calls this, and the static local makes the registration happen once per
// program run.
void installBarChartAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(barChartFactory);
        return true;
    }();
    static_cast<void>(installed);
}
