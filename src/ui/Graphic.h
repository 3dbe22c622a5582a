#pragma once

#include <QDialog>

class LogDocument;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace kl {
class CatchStore;
}

// "Улов рыбы  на разные наживки": on which baits one species was caught, or
// which species took one bait, counted over every loaded catch.
class TGraph : public QDialog {
    Q_OBJECT
public:
    // The store outlives the window: the window is modal, so the loaded
    // catches cannot change while it is open.
    TGraph(QWidget* owner, const kl::CatchStore& catches);
    // The document's catches.
    TGraph(QWidget* owner, const LogDocument& document);

    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // species
    QComboBox* ComboBox2 = nullptr;  // bait
    QListWidget* ListBox2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* CloseGraph = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void Button1Click();
    void Button2Click();
    void CloseGraphClick();

    const kl::CatchStore& catches_;
};
