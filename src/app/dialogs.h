#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// Every message box and file dialog of the program goes through here, so a
// test can load the next answer (a file name, a button) and read what was
// shown, while the real windows run end to end and nothing blocks.
namespace Dialogs {

// The application title, caption of every notice and error report.
inline const QString kAppTitle = QStringLiteral("Статистика 3.0");

struct FileRequest {
    QString filter;          // Qt form: "Text files (Fishlog.txt);;All files (*)"
    QString directory;       // folder the dialog opens in
    QString selectedFile;    // name offered, may be empty
    QString defaultSuffix;   // save dialogs only, without the point
    bool confirmOverwrite = true;  // save dialogs only
};

// The chosen file's absolute path, or an empty text when cancelled.
QString getOpenFileName(QWidget* parent, const FileRequest& request);
QString getSaveFileName(QWidget* parent, const FileRequest& request);
// The system's folder dialog, opened in directory: the chosen folder's
// absolute path, or an empty text when cancelled.
QString getExistingFolder(QWidget* parent, const QString& caption, const QString& directory);

// A notice: application title, the text, OK, no icon.
void notice(QWidget* parent, const QString& text);
// The general error report: application title, error icon, OK; the message
// gets a full stop by the program's rule.
void errorReport(QWidget* parent, const QString& message);
// An error box of its own caption, with the stop icon.
void errorBox(QWidget* parent, const QString& caption, const QString& text);
// A question with the given buttons; returns the button pressed.
QMessageBox::StandardButton question(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton);

// Widens a message box so that the window manager shows its whole title:
// at least kMinimumBoxWidth, and the title's width with kTitleBarExtra for
// the title bar's buttons. Every box of the program goes through it.
constexpr int kMinimumBoxWidth = 320;
constexpr int kTitleBarExtra = 160;
void keepTitleWhole(QMessageBox& box);

// The system beep of a refused key.
void beep();

// --- For tests -----------------------------------------------------------
enum class Kind { Notice, ErrorReport, ErrorBox, Question, OpenFile, SaveFile, Beep, Folder };
struct Shown {
    Kind kind;
    QString caption;
    QString text;  // for file dialogs: the filter
    FileRequest request;  // file and folder dialogs only (a folder dialog: its directory)
};

// In test mode nothing is shown: file and folder dialogs take the next
// queued path (an empty text cancels; none queued cancels too), questions the next
// queued button (none queued: the default button), and every box is
// recorded instead.
void setTestMode(bool on);
void queueFile(const QString& path);
void queueButton(QMessageBox::StandardButton button);
// The next file dialog, notice or question throws kl::Error(message)
// instead of answering, as a handler's failure half-way would.
void failNext(const QString& message);
const std::vector<Shown>& shown();
void clearShown();
void clearQueues();

}  // namespace Dialogs
