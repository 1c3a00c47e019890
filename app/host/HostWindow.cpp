#include "HostWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

HostWindow::HostWindow(ModuleLibrary& module, QWidget* moduleForm)
    : m_module(module), m_form(moduleForm) {
    auto* area = new QWidget(this);
    setCentralWidget(area);
    m_form->setParent(area);
    m_form->move(0, 0);
    m_form->show();
    // The form's designed size is the least room it is laid out for.
    area->setMinimumSize(m_form->size());
    setWindowTitle(m_form->windowTitle());
    // Room for the master grid on a workstation's screen, never less than the form's own size.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    resize(m_form->size().expandedTo(screen * 0.9).boundedTo(screen));
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!m_unloaded && centralWidget())
        m_module.cambiarTamano(centralWidget()->width(), centralWidget()->height());
}

void HostWindow::unloadModule() {
    if (m_unloaded) return;
    m_unloaded = true;
    m_module.unload();  // frees the form, which the module owns
    m_form = nullptr;
}

void HostWindow::closeEvent(QCloseEvent* event) {
    // The module's form may refuse, to keep a record the user has not decided about.
    if (m_form && !m_form->close()) {
        event->ignore();
        return;
    }
    // The module goes once the event that closed the window has returned: the form and its
    // menus may still be on the call stack (a menu entry, a button of the form).
    QMetaObject::invokeMethod(this, &HostWindow::unloadModule, Qt::QueuedConnection);
    event->accept();
}
