#include "ErrorDisplay.h"

#include <QMessageBox>
#include <QPushButton>
#include <exception>

#include "FrameworkError.h"
#include "HostApplication.h"
#include "kit/widgets/DialogRunner.h"

using namespace Qt::StringLiterals;

namespace framework {

void ErrorDisplay::Show(const QString& message, const QString& detail) {
    const QString title = HostApplication::instance().Title();
    QMessageBox box(QMessageBox::Critical, title.isEmpty() ? u"Error"_s : title, message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(u"ErrorDisplay"_s);
    box.setInformativeText(detail);
    box.button(QMessageBox::Ok)->setText(u"Aceptar"_s);
    kit::DialogRunner::run(box);
}

void ErrorDisplay::showCurrentException() {
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const platform::Error& error) {
        Show(error.message(), error.detail());
    } catch (const std::exception& error) {
        Show(QString::fromUtf8(error.what()));
    } catch (...) {
        Show(u"Se produjo un error inesperado"_s);
    }
}

void ErrorDisplay::Run(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        showCurrentException();
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Caught at the innermost event, so an error is shown once even inside a modal loop.
        try {
            ErrorDisplay::showCurrentException();
        } catch (...) {
            qCritical("No se pudo mostrar un error");
        }
        return false;
    }
}

}  // namespace framework
