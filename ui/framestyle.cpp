/*
 * Draws group box frames itself and passes every other primitive to QProxyStyle.
 */
#include "ui/framestyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace ui {

FrameStyle* FrameStyle::instance() {
    // The first call must come after the QApplication exists, or the style gets no parent.
    static FrameStyle* style = [] {
        auto* created = new FrameStyle;
        created->setParent(qApp); // deleted with the application, after every window
        return created;
    }();
    return style;
}

void FrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // drawRect with a one-pixel pen covers one pixel more than its width: in a rect 100 wide, the
    // dark line spans columns 0 to 98, the light one 1 to 99.
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(option->palette.color(QPalette::Dark));
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen(option->palette.color(QPalette::Light));
    painter->drawRect(r.adjusted(1, 1, 0, 0));
    painter->restore();
}

} // namespace ui
