#include "ui/textbox.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui {

TextBox::TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TextBox::paintEvent(QPaintEvent* event) {
    {
        // The parent's background, as it would show through the corners; the box's own palette
        // inherits that colour for the Window role.
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().brush(QPalette::Window));
    }
    QLineEdit::paintEvent(event);
}

} // namespace ui
