#pragma once

#include <QProxyStyle>

namespace ui {

// Where the window's controls look other than the application's style; set on the frames and the
// drop-down boxes, everything else is the application's style.
// - Frames: an etched rectangle, dark line outside and light line inside, with nothing painted
//   within it, so a frame shows exactly the window's background colour. (Fusion fills its group
//   boxes with a tint.)
// - Drop-down boxes: a narrow arrow button and the thin edge of a classic 9-point drop-down box, so
//   that a 57-pixel box leaves its text field the room for "COM25" or "无校验". (Fusion gives the
//   arrow a third of such a box.)
class WindowStyle : public QProxyStyle {
    Q_OBJECT
public:
    // One instance, owned by the application.
    static WindowStyle* instance();

    // A drop-down box's arrow button, its edge included, and the edge around its text field, in
    // twips like the window's places (13 and 2 pixels at 96 dpi).
    static constexpr int ArrowWidthTwips = 195;
    static constexpr int EdgeTwips = 30;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;

private:
    WindowStyle() = default;
};

} // namespace ui
