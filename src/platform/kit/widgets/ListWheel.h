#pragma once

class QComboBox;

namespace kit {

// Only the list the user is in takes the mouse wheel: over any other the wheel goes on to what
// holds it, so scrolling a panel or a dialog past its lists leaves their choices alone.
void takeWheelOnlyInFocus(QComboBox& list);

}  // namespace kit
