#pragma once

// The switches of period and scope a window that counts over periods is
// timed through, the same for each such window.

#include "catch_period.h"
#include "period_chooser.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>

#include <functional>

namespace bench {

// step(change) makes one change and times it with its repaint: each period
// kind in turn, dates typed unheard and then chosen, the whole log, the
// selection as the scope, and a period again over it.
inline void switchEveryPeriod(PeriodChooser* period, QAbstractButton* selectionScope,
                              const std::function<void(const std::function<void()>&)>& step) {
    for (const kl::PeriodKind kind :
         {kl::PeriodKind::Today, kl::PeriodKind::LastSevenDays, kl::PeriodKind::ThisMonth, kl::PeriodKind::ThisYear}) {
        step([&] { period->setKind(kind); });
    }
    {
        // The dates typed beforehand, unheard, so that the switch counts once.
        const QSignalBlocker quiet(period);
        period->FromDate->setText(QStringLiteral("01.01.2018"));
        period->ToDate->setText(QStringLiteral("31.12.2019"));
    }
    step([&] { period->setKind(kl::PeriodKind::Between); });
    step([&] { period->setKind(kl::PeriodKind::WholeLog); });
    step([&] { selectionScope->click(); });
    step([&] { period->setKind(kl::PeriodKind::ThisYear); });
}

}  // namespace bench
