#include "ListWheel.h"

#include <QComboBox>
#include <QEvent>

namespace kit {

namespace {

// An ignored wheel event goes on to the widget's parents, up to the scroll area.
class WheelPassedOn : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        event->ignore();
        return true;
    }
};

}  // namespace

void takeWheelOnlyInFocus(QComboBox& list) {
    static WheelPassedOn filter;
    list.setFocusPolicy(Qt::StrongFocus);  // the wheel passing over does not step in
    list.installEventFilter(&filter);
}

}  // namespace kit
