#pragma once

#include "dialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>
#include <vector>

// A failed check shows a text as the text, not as a row of two-byte codes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Runs action on the next modal window as soon as it is shown, then closes
// it unless the action did. Call before the code that opens the window; that
// code then returns once the window is closed.
inline void whenModalShown(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QElapsedTimer>();
    deadline->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && deadline->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        if (!modal) return;
        action(modal);
        if (QApplication::activeModalWidget() == modal) modal->close();
    });
    timer->start();
}

// The window's own controls in the order Tab visits them.
inline std::vector<QWidget*> tabOrder(QWidget& window) {
    std::vector<QWidget*> order;
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
        if (w->parentWidget() == &window && (w->focusPolicy() & Qt::TabFocus)) order.push_back(w);
    }
    return order;
}

// A fresh start for every test: no queued answers, nothing recorded.
inline void resetDialogs() {
    Dialogs::clearQueues();
    Dialogs::clearShown();
}

inline const Dialogs::Shown* lastShown(Dialogs::Kind kind) {
    const auto& all = Dialogs::shown();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->kind == kind) return &*it;
    }
    return nullptr;
}

// A table's rows, each its cells (the first columns of them, when given)
// joined by tabs, as the window shows them.
inline QStringList cells(const QAbstractItemModel& model, int columns = -1) {
    QStringList rows;
    const int count = columns < 0 ? model.columnCount() : columns;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < count; ++c) row << model.index(r, c).data().toString();
        rows << row.join(QChar('\t'));
    }
    return rows;
}

// One column of a table, top to bottom.
inline QStringList columnOf(const QAbstractItemModel& model, int c) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) texts << model.index(r, c).data().toString();
    return texts;
}
