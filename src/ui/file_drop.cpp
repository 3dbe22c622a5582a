/*
 * Filters a window's drag and drop events and passes the first local file to the action.
 * droppedFile judges both the drag and the drop, so what the cursor promises is what the drop
 * accepts.
 */
#include "file_drop.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// The window becomes the parent, so the filter is deleted with it and needs no other owner.
FileDrop::FileDrop(QWidget* window, Action action) : QObject(window), action_(std::move(action)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QString FileDrop::droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        // Remote addresses are passed over, not fatal: a web link followed by a local file still
        // yields the file.
        if (url.isLocalFile()) return QDir::toNativeSeparators(url.toLocalFile());
    }
    return {};
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (droppedFile(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                drag->acceptProposedAction();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString file = droppedFile(drop->mimeData());
            if (file.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // The file manager waits for the drop to end; a notice or an error
            // report of the load must not hold it up.
            QMetaObject::invokeMethod(this, [this, file] { action_(file); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}
