#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QShowEvent;

// The texts of the record chosen last in the heaviest-catch list. The date is
// kept with the others though the window never shows it.
struct RecordView {
    QString name, weight, bait, base, location, time, depth, date;
};

// "Ваша рекордная рыба": one species' heaviest catch, information only.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    // view == nullptr: no row was chosen, the captions stay as designed.
    TForm2(QWidget* owner, const RecordView* view);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Button1Click();

    // Copied, so the window never reads its owner's state after opening.
    std::optional<RecordView> view_;
};
