/*
 * Answers where the arrow and the text field of a drop-down box lie, and passes every other
 * geometry question to the base style. The one shared instance is built on first use, which must
 * come after the QApplication exists, since that becomes its owner.
 */
#include "ui/compactcombostyle.h"

#include <QApplication>
#include <QStyleOption>

namespace ui {

CompactComboStyle* CompactComboStyle::instance() {
    static CompactComboStyle* style = [] {
        auto* created = new CompactComboStyle;
        created->setParent(qApp); // deleted with the application, after every window
        return created;
    }();
    return style;
}

QRect CompactComboStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                        SubControl subControl, const QWidget* widget) const {
    if (control != CC_ComboBox) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    // In a left-to-right box 57 wide at x 0, right() is 56: the arrow covers 44 to 56, the text
    // field 2 to 43. visualRect mirrors both for right-to-left.
    const QRect box = option->rect;
    switch (subControl) {
    case SC_ComboBoxArrow:
        return visualRect(option->direction, box,
                          QRect(box.right() - ArrowWidth + 1, box.top(), ArrowWidth, box.height()));
    case SC_ComboBoxEditField:
        return visualRect(option->direction, box,
                          QRect(box.left() + Edge, box.top() + Edge, box.width() - Edge - ArrowWidth,
                                box.height() - 2 * Edge));
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

} // namespace ui
