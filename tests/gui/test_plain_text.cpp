// What a log holds is data: a weight field full of markup reaches the error
// report cut short and is shown as the characters it is made of.

#include "main_window_fixture.h"

#include <QMessageBox>

namespace {

const QString kMarkup = QStringLiteral(
    "<font size=7 color=red>ОГРОМНЫЙ</font><a href=evil.html>нажми</a><img src=/tmp/klevora-picture-of-a-fish.png>");

// The first 100 characters of a text, then "…".
QString cut(const QString& text) { return text.size() <= 100 ? text : text.left(100) + QStringLiteral("…"); }

// Shows one real box with the dialog layer's test mode off, and reads it.
struct SeenBox {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool seen = false;
};

SeenBox showForReal(const std::function<void()>& show) {
    SeenBox seen;
    whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        seen = {box->textFormat(), box->text(), true};
        if (box->defaultButton()) {
            box->defaultButton()->click();
        } else {
            box->close();
        }
    });
    Dialogs::setTestMode(false);
    show();
    Dialogs::setTestMode(true);
    return seen;
}

}  // namespace

TEST_F(MainWindowTest, MarkupInAWeightIsReportedAsText) {
    const std::string markup = kMarkup.toStdString();
    struct Case {
        std::string weight;
        QString quoted;
    };
    const Case cases[] = {
        {markup, cut(kMarkup)},
        // A megabyte-long field: the report carries its first hundred characters.
        {"<b>" + std::string(1 << 20, 'W') + "</b>", QStringLiteral("<b>") + QString(97, u'W') + QStringLiteral("…")},
    };
    for (const Case& c : cases) {
        resetDialogs();
        open(write("Fishlog.txt", "Щука:700:Мотыль:Озеро:Берег:01.01.2024:05-10:3\r\nЩука:" + c.weight +
                                      ":Мотыль:Озеро:Берег:01.01.2024:05-10:3\r\n"));
        const Dialogs::Shown* report = lastShown(Dialogs::Kind::ErrorReport);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->text, "'" + c.quoted + "' is not a valid integer value.");
        EXPECT_EQ(Dialogs::shown().size(), 2u);  // the open dialog and the report, nothing else
    }
    ASSERT_GT(kMarkup.size(), 100);  // the markup case is cut too
}

TEST_F(MainWindowTest, EveryLabelOfTheMainWindowShowsItsTextAsTyped) {
    const QList<QLabel*> labels = window_->findChildren<QLabel*>();
    ASSERT_GT(labels.size(), 20);
    for (const QLabel* label : labels) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST(PlainText, EveryMessageBoxShowsItsTextAsTyped) {
    const QString text = QStringLiteral("'") + kMarkup + QStringLiteral("' is not a valid integer value");
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"notice", [&] { Dialogs::notice(nullptr, text); }},
        {"error report", [&] { Dialogs::errorReport(nullptr, text); }},
        {"error box", [&] { Dialogs::errorBox(nullptr, QStringLiteral("Ошибка"), text); }},
        {"question",
         [&] { Dialogs::question(nullptr, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No); }},
    };
    for (const auto& [kind, show] : boxes) {
        const SeenBox seen = showForReal(show);
        ASSERT_TRUE(seen.seen) << kind;
        EXPECT_EQ(seen.format, Qt::PlainText) << kind;
        EXPECT_TRUE(seen.text.startsWith(QStringLiteral("'<font size=7 color=red>"))) << kind;
    }
}
