#include "application.h"

#include "dialogs.h"
#include "errors.h"
#include "text.h"

#include <QFile>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

KlevoraApplication::KlevoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The name becomes the window class on X11, which the desktop entry's
    // StartupWMClass must match byte for byte: ASCII, whatever the locale.
    // It also names the settings file.
    setOrganizationName(QStringLiteral("Klevora"));
    setApplicationName(QStringLiteral("KlevoraStatistics"));
    // Ties the windows to the desktop entry installed beside the program.
    setDesktopFileName(QStringLiteral("ru.klevora.Statistics"));
    QIcon icon;
    for (const char* size : {"48", "128"}) {
        icon.addFile(QStringLiteral(":/icons/ru.klevora.Statistics-%1.png").arg(QLatin1String(size)));
    }
    setWindowIcon(icon);
    installRussianTranslations();
}

void KlevoraApplication::installRussianTranslations() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Where Qt is not the system's (the Windows build links it in), its
    // Russian texts are built into the program; elsewhere they are the
    // system's, beside its Qt.
    const QString builtIn = QStringLiteral(":/translations");
    const QString folder = QFile::exists(builtIn + QStringLiteral("/qtbase_ru.qm"))
                               ? builtIn
                               : QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_ru", "qt_ru"}) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(QString::fromLatin1(name), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

bool KlevoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

void reportCurrentException() {
    try {
        throw;
    } catch (const kl::Error& e) {
        Dialogs::errorReport(nullptr, kl::qt::toQ(e.message()));
    } catch (const std::bad_alloc&) {
        Dialogs::errorReport(nullptr, QStringLiteral("Недостаточно памяти"));
    } catch (const std::exception& e) {
        Dialogs::errorReport(nullptr, kl::qt::toQ(e.what()));
    } catch (...) {
        Dialogs::errorReport(nullptr, QStringLiteral("Непредвиденная ошибка"));
    }
}
