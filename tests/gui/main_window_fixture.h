#pragma once

// A fresh main window for every test, started in a folder of its own, with
// the dialog layer answering instead of the user.

#include "../temp_folder.h"

#include "Fish10.h"
#include "app_state.h"
#include "gui_helpers.h"
#include "file_io.h"
#include "text.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>

class MainWindowTest : public testing::Test {
protected:
    // Nothing remembered from another test's runs of the program.
    void SetUp() override {
        QSettings().clear();
        startFresh();
    }
    // A new run of the program: fresh state and dialogs, a new main window;
    // what the program remembers between runs stays.
    void startFresh() {
        window_.reset();
        appState() = AppState{};
        appState().workingFolder = kl::qt::fromPath(folder_);
        resetDialogs();
        window_ = std::make_unique<TForm1>();
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override { window_.reset(); }

    std::filesystem::path path(const std::string& name) const { return folder_ / kl::utf8ToPath(name); }
    QString write(const std::string& name, const std::string& bytes) const {
        const auto file = path(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return kl::qt::fromPath(file);
    }
    static std::string read(const std::filesystem::path& file) { return readBytes(file); }

    // Chooses file in the open dialog of "Открыть".
    void open(const QString& file) {
        Dialogs::queueFile(file);
        trigger("Open");
    }
    void trigger(const char* action) {
        auto* item = window_->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(item, nullptr) << action;
        item->trigger();
    }
    // Opens the modal window of the menu item action, runs check on it and
    // returns once it is closed.
    template <class Window>
    void withModal(const char* action, const std::function<void(Window&)>& check) {
        bool ran = false;
        whenModalShown([&](QWidget* modal) {
            auto* window = qobject_cast<Window*>(modal);
            ASSERT_NE(window, nullptr);
            ran = true;
            check(*window);
        });
        trigger(action);
        EXPECT_TRUE(ran);
    }
    // Chooses a species and asks for its catches: the selection table then holds them.
    void selectSpecies(const char* name) {
        combo("ComboBox1")->setCurrentIndex(combo("ComboBox1")->findText(QString::fromUtf8(name)));
        button("Button3")->click();
    }

    template <typename T>
    T* child(const char* name) const {
        auto* found = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
    QListWidget* list(const char* name) const { return child<QListWidget>(name); }
    QString label(const char* name) const { return child<QLabel>(name)->text(); }

    QStringList column(ColumnView* list) const {
        QStringList rows;
        for (int r = 0; r < list->count(); ++r) rows << list->model()->index(r, list->modelColumn()).data().toString();
        return rows;
    }
    static void clickRow(ColumnView* list, int row) {
        list->scrollToRow(row);
        const QRect rect = list->rowRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    const TempFolder temp_{"klevora-gui"};
    const std::filesystem::path folder_ = temp_.root();
    std::unique_ptr<TForm1> window_;
};
