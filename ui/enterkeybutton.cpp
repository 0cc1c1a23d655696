#include "ui/enterkeybutton.h"

#include <QKeyEvent>

namespace ui {

namespace {
bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The same key event as if Space had been pressed or let go.
QKeyEvent AsSpace(const QKeyEvent* event) {
    return QKeyEvent(event->type(), Qt::Key_Space, event->modifiers() & ~Qt::KeypadModifier,
                     QStringLiteral(" "), event->isAutoRepeat(), ushort(event->count()));
}

// Hands the event to the button's own handler, Return and Enter as Space.
template <typename Handler> void HandleEnterAsSpace(QKeyEvent* event, Handler handle) {
    if (!IsEnter(event)) {
        handle(event);
        return;
    }
    QKeyEvent space = AsSpace(event);
    handle(&space);
    event->setAccepted(space.isAccepted());
}
} // namespace

void EnterKeyButton::keyPressEvent(QKeyEvent* event) {
    HandleEnterAsSpace(event, [this](QKeyEvent* key) { QPushButton::keyPressEvent(key); });
}

void EnterKeyButton::keyReleaseEvent(QKeyEvent* event) {
    HandleEnterAsSpace(event, [this](QKeyEvent* key) { QPushButton::keyReleaseEvent(key); });
}

} // namespace ui
