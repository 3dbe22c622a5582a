#include "remembered.h"

#include <QDir>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QSettings>
#include <QVariant>
#include <QWidget>

namespace remembered {
namespace {

const QString kRecentKey = QStringLiteral("recentLogs");

QString placeKey(const QWidget& window) {
    const QString name = window.objectName();
    return QStringLiteral("windows/%1/position")
        .arg(name.isEmpty() ? QString::fromLatin1(window.metaObject()->className()) : name);
}

void storeRecent(const QStringList& logs) { QSettings().setValue(kRecentKey, logs); }

}  // namespace

QStringList recentLogs() {
    // A list of one is read back from an INI file as a plain text, which
    // toStringList takes too; any other type gives no entries at all.
    const QStringList stored = QSettings().value(kRecentKey).toStringList();
    QStringList logs;
    for (const QString& entry : stored) {
        // On Windows a log kept with "/" is the same log as with "\": it is
        // listed once, and as the system writes it.
        const QString log = QDir::toNativeSeparators(entry);
        if (log.isEmpty() || QDir::isRelativePath(log) || logs.contains(log)) continue;
        logs << log;
        if (logs.size() == kRecentLogCount) break;
    }
    return logs;
}

void addRecentLog(const QString& file) {
    const QString log = QDir::toNativeSeparators(file);
    QStringList logs = recentLogs();
    logs.removeAll(log);
    logs.prepend(log);
    while (logs.size() > kRecentLogCount) logs.removeLast();
    storeRecent(logs);
}

void removeRecentLog(const QString& file) {
    QStringList logs = recentLogs();
    logs.removeAll(QDir::toNativeSeparators(file));
    storeRecent(logs);
}

void saveWindowPlace(const QWidget& window) { QSettings().setValue(placeKey(window), window.pos()); }

void restoreWindowPlace(QWidget& window) {
    const QVariant stored = QSettings().value(placeKey(window));
    if (stored.typeId() != QMetaType::QPoint) return;
    const QPoint place = stored.toPoint();
    // A screen unplugged since would leave the window out of reach: its
    // title bar must lie on a screen that is there now.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(place + QPoint(40, 10))) {
            window.move(place);
            return;
        }
    }
}

void keepIn(const QString& folder) {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, folder);
}

}  // namespace remembered
