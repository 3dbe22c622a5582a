#include "start_report.h"

#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QString roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Window: return QStringLiteral("window");
    case QAccessible::List: return QStringLiteral("list");
    case QAccessible::StaticText: return QStringLiteral("label");
    case QAccessible::PushButton: return QStringLiteral("button");
    case QAccessible::ComboBox: return QStringLiteral("combo box");
    case QAccessible::EditableText: return QStringLiteral("edit");
    case QAccessible::MenuBar: return QStringLiteral("menu bar");
    case QAccessible::PopupMenu: return QStringLiteral("menu");
    case QAccessible::MenuItem: return QStringLiteral("menu item");
    case QAccessible::Client: return QStringLiteral("pane");
    default: return QStringLiteral("role %1").arg(int(role));
    }
}

// A list's rows are counted, not walked: a log's list may hold a million.
void describe(QAccessibleInterface* node, int depth, QString& out) {
    if (!node || !node->isValid() || depth > 32) return;
    const QAccessible::Role role = node->role();
    // One line a node: a name's own line breaks become spaces.
    QString name = node->text(QAccessible::Name);
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += QString(depth * 2, QLatin1Char(' ')) + roleName(role) + QLatin1Char('\t') + name;
    if (role == QAccessible::List) {
        out += QStringLiteral("\trows=%1\n").arg(node->childCount());
        return;
    }
    out += QLatin1Char('\n');
    for (int i = 0; i < node->childCount(); ++i) describe(node->child(i), depth + 1, out);
}

void writeReport(QWidget& window, const QString& file) {
    QString text = QStringLiteral("title\t") + window.windowTitle() + QLatin1Char('\n');
    const QRect outer = window.frameGeometry();
    text += QStringLiteral("outer\t%1x%2\tinner\t%3x%4\n")
                .arg(outer.width())
                .arg(outer.height())
                .arg(window.width())
                .arg(window.height());
    describe(QAccessible::queryAccessibleInterface(&window), 0, text);
    // What the screen shows, as the platform drew it, not a fresh rendering.
    const QPixmap shot = window.screen()->grabWindow(0);
    shot.save(file + QStringLiteral(".png"), "PNG");
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(text.toUtf8());
        out.commit();
    }
}

} // namespace

void reportStartWhenAsked(QWidget& window, std::function<bool()> busy) {
    const QString file = qEnvironmentVariable("KLEVORA_START_REPORT");
    if (file.isEmpty()) return;
    // The log named at start opens from the first pass of the event loop,
    // before this, queued after it; the report then waits for the window to
    // be on screen and for the load to end (its progress lets this timer run).
    auto* poll = new QTimer(&window);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, file, busy = std::move(busy)] {
        QWindow* handle = window.windowHandle();
        if (!handle || !handle->isExposed() || busy()) return;
        poll->stop();
        window.repaint();
        writeReport(window, file);
        window.close();
    });
    QTimer::singleShot(0, poll, qOverload<>(&QTimer::start));
}
