/*
 * Draws group box frames as two offset rectangles and lays out combo boxes with a narrow arrow,
 * passing every other request to QProxyStyle. Both overrides work from the option's rectangle, and
 * the combo box sizes are converted from twips at the widget's DPI. One shared instance serves all
 * callers.
 */
#include "ui/windowstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include "ui/twips.h"

namespace ui {

WindowStyle* WindowStyle::instance() {
    // Built on the first call only, so qApp must already exist then to become the parent.
    static WindowStyle* style = [] {
        auto* created = new WindowStyle;
        created->setParent(qApp); // deleted with the application, after every window
        return created;
    }();
    return style;
}

void WindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A one-pixel pen paints one pixel beyond a QRect's width and height. For 100 pixels, dark
    // covers 0 to 98 and light 1 to 99.
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(option->palette.color(QPalette::Dark));
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->setPen(option->palette.color(QPalette::Light));
    painter->drawRect(r.adjusted(1, 1, 0, 0));
    painter->restore();
}

QRect WindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl subControl, const QWidget* widget) const {
    const QRect box = option->rect;
    const qreal dpi = widget ? widget->logicalDpiX() : StandardDpi;
    const int arrowWidth = TwipsToPixels(ArrowWidthTwips, dpi);
    const int edge = TwipsToPixels(EdgeTwips, dpi);
    if (control == CC_ComboBox && subControl == SC_ComboBoxArrow) {
        // visualRect mirrors the result for right-to-left layouts.
        return visualRect(option->direction, box,
                          QRect(box.right() - arrowWidth + 1, box.top(), arrowWidth, box.height()));
    }
    if (control == CC_ComboBox && subControl == SC_ComboBoxEditField) {
        // At 96 dpi a 57-pixel box gives the field pixels 2 to 43, and the arrow 44 to 56.
        return visualRect(option->direction, box,
                          QRect(box.left() + edge, box.top() + edge, box.width() - edge - arrowWidth,
                                box.height() - 2 * edge));
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

} // namespace ui
