#pragma once

#include "application.h"
#include "column_view.h"
#include "Fish10_MaxFish.h"
#include "log_document.h"

#include <QListWidget>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ClickList;
class LoadProgress;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The main window: the loaded log and the selection as two tables of eight
// linked columns, the per-species lists, the criteria and the actions.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The columns of one table, in the order the linking walks them.
    static constexpr std::array<kl::Field, kl::kFieldCount> kWalkOrder = {
        kl::Field::FishName, kl::Field::Weight, kl::Field::Bait,  kl::Field::Base,
        kl::Field::Location, kl::Field::Time,   kl::Field::Depth, kl::Field::Date};

    ColumnView* loadColumn(kl::Field field) const { return loadLists_[static_cast<int>(field)]; }
    ColumnView* selectColumn(kl::Field field) const { return selectLists_[static_cast<int>(field)]; }
    // The windows opened from here read the catches, the counts and the
    // selection through this, and follow its announcements; it is the
    // window's only copy of them.
    const LogDocument& document() const { return document_; }
    const kl::LoadedLog& loadedLog() const { return document_.log(); }
    // While a log is read, which lets timers run as it shows its progress.
    bool isLoading() const { return loading_ != nullptr; }

    // Handlers, public so that the menu, the buttons and tests reach the same code.
    void OpenClick();
    // Opens file as if it had been chosen in the open dialog of OpenClick
    // (the command line, a drop); its errors go to the general error report.
    void OpenFile(const QString& file);
    // A log from «Недавние журналы»: one that is gone leaves the list.
    void OpenRecentLog(const QString& file);
    // At start without a log named on the command line: the log opened
    // last, when it is still there; nothing is said when it is not.
    void OpenLastLog();
    void FollowClick();
    void SaveClick();
    void SaveCsvClick();
    void ExitClick();
    void StoryClick();
    void AboutClick();
    void FindFishlogFileClick();
    void CatchChartsClick();
    void CatchTotalsClick();
    void PersonalBestsClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void But_SaveMaxWeightClick();
    void But_FishNoteClick();
    void ListBox12Click();
    void StrSynch();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void fillRecentMenu();
    void rememberOpened(const QString& file);
    void showTitle();
    // A notice about file: the message, then the file on its own line.
    void fileNotice(const QString& message, const QString& file, const QString& after = {});
    void buildControls(QWidget* client);
    void growWithTheWindow(QWidget* client);
    void NullDepth();
    void MinTimeChange();
    void MaxTimeChange();
    void applyHourRule(QLineEdit* edit);
    void resetCriteria();
    // Whether the log was followed until now.
    bool resetForOpen();
    struct OpenWay {
        kl::UnendedLine lastLine = kl::UnendedLine::Load;
        // Following goes on with the log just opened.
        bool follow = false;
        // At start: a remembered log that fails says nothing and is forgotten.
        bool quiet = false;
    };
    // The open command after its dialog; an empty text is a cancelled dialog.
    void loadChosenFile(const QString& chosen, OpenWay way);
    void forgetRecentLog(const QString& file);
    void emptySelection();
    void setResultLines(const QString& count, const QString& heaviest);
    // The counts and the records lists as the tally stands.
    void showSummaryLists();
    void finishOpenAttempt();
    // Following the loaded log while the game writes it.
    void wireFollowing();
    void followReload();
    void followVanished();
    void stopFollowing(bool forgetLog);
    void showAppendedRows(int firstRow);
    void enableActionButtons();
    void syncGroup(const std::array<ColumnView*, kl::kFieldCount>& lists, ColumnSelection* selection,
                   int& remembered);

    // Before the tables: they show its rows and its selection. A child of
    // the window as its other parts are, though it goes first.
    LogDocument document_{this};

    // Each table is one model, its columns' views sharing one selection.
    CatchTableModel* loadTable_ = nullptr;
    CatchTableModel* selectTable_ = nullptr;
    ColumnSelection* loadSelection_ = nullptr;
    ColumnSelection* selectSelection_ = nullptr;
    std::array<ColumnView*, kl::kFieldCount> loadLists_{};
    std::array<ColumnView*, kl::kFieldCount> selectLists_{};

    QListWidget* ListBox11 = nullptr;
    ClickList* ListBox12 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QLineEdit* MinWeight = nullptr;
    QLineEdit* MaxWeight = nullptr;
    QLineEdit* MinTime = nullptr;
    QLineEdit* MaxTime = nullptr;
    QLineEdit* MinDepth = nullptr;
    QLineEdit* MaxDepth = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* But_SaveMaxWeight = nullptr;
    QPushButton* But_FishNote = nullptr;
    QAction* followItem_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    // Whether each column of the catch table showed its end before rows were appended.
    std::array<bool, kl::kFieldCount> loadAtEnd_{};

    // The record most recently chosen in the heaviest-catch list.
    int chosenRecordRow_ = -1;
    RecordView recordView_;

    QString lastOpenedFile_;
    // The log whose rows the window shows, whole or up to a bad line; empty
    // when none.
    QString shownLog_;
    QString lastSavedFile_;
    QString lastSavedCsv_;
    // While a log is read: the window handles events between its pieces,
    // and nothing may open another log meanwhile.
    LoadProgress* loading_ = nullptr;
};

// A list whose click event is raised by the user only: a mouse click on a
// row, or Enter on the current row.
class ClickList : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
signals:
    void userClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
