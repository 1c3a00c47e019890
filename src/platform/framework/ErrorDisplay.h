#pragma once

#include <QApplication>
#include <QString>

#include "diz_framework_export.h"

namespace framework {

// The one place where errors reach the user: a message box with the error's message, shown
// through the dialog seam. Silent aborts pass without a box.
class DIZ_FRAMEWORK_EXPORT ErrorDisplay {
public:
    static void Show(const QString& message);
    // Shows the exception being handled; call it only from inside a catch block.
    static void ShowCurrentException();
};

// The application object of the host: every exception that leaves an event handler is shown
// once by the error display, and the event loop goes on.
class DIZ_FRAMEWORK_EXPORT TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace framework
