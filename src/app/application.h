#pragma once

#include <QApplication>

// The event loop's boundary: an error that escapes any handler ends that
// handler, is shown in the general error report, and the program goes on.
class KlevoraApplication : public QApplication {
public:
    KlevoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Every text a user sees is Russian, the toolkit's own buttons too.
    static void installRussianTranslations();
};

// Shows the message of the exception in flight as the general error report.
void reportCurrentException();
