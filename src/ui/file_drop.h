#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

// Lets a window take a file dropped on it from a file manager: the first
// local file of the drop goes to the given action. Anything else (text, a
// remote address) is refused, so the cursor tells the user before they let go.
class FileDrop : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(const QString& file)>;
    FileDrop(QWidget* window, Action action);

    // The local file a drop carries, as the system writes its path, or an
    // empty text.
    static QString droppedFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Action action_;
};
