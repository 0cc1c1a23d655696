#pragma once

#include <QPushButton>

namespace ui {

// A button that Return and the keypad's Enter press as Space does: down while the key is held,
// clicked once when it is let go, however long the key repeats. Operators of this kind of window
// expect Enter to press the focused button; a Qt button outside a dialog ignores it.
class EnterKeyButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace ui
