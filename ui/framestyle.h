#pragma once

#include <QProxyStyle>

namespace ui {

// The frames' look: an etched rectangle, dark line outside and light line inside, with nothing
// painted within it, so a frame shows exactly the window's background colour. (Fusion fills its
// group boxes with a tint.) Everything else is the application's style.
class FrameStyle : public QProxyStyle {
    Q_OBJECT
public:
    // One instance, owned by the application.
    static FrameStyle* instance();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    FrameStyle() = default;
};

} // namespace ui
