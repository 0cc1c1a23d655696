#pragma once

#include <QProxyStyle>

namespace ui {

// The drop-down boxes' proportions: a narrow arrow button and the thin edge of a classic 9-point
// drop-down box, so that a 57-pixel box leaves its text field the room for "COM25" or "无校验".
// (The application's style gives the arrow a third of such a box.) Drawing and everything else
// stay the application's style.
class CompactComboStyle : public QProxyStyle {
    Q_OBJECT
public:
    // One instance, owned by the application.
    static CompactComboStyle* instance();

    // Width of the arrow button, its edge included, and of the edge around the text field.
    static constexpr int ArrowWidth = 13;
    static constexpr int Edge = 2;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;

private:
    CompactComboStyle() = default;
};

} // namespace ui
