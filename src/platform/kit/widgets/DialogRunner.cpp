#include "DialogRunner.h"

#include <QDialog>

namespace kit {

namespace {

DialogRunner::Hook& currentHook() {
    static DialogRunner::Hook hook;
    return hook;
}

}  // namespace

int DialogRunner::run(QDialog& dialog) {
    if (const Hook& hook = currentHook()) return hook(dialog);
    return dialog.exec();
}

void DialogRunner::setHook(Hook hook) { currentHook() = std::move(hook); }

void DialogRunner::clearHook() { currentHook() = nullptr; }

bool DialogRunner::hooked() { return static_cast<bool>(currentHook()); }

}  // namespace kit
