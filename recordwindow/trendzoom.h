#pragma once

#include <QObject>
#include <QPoint>

class QMouseEvent;
class QRubberBand;
class QWheelEvent;

namespace recordwindow {

class TrendView;

// The trend's mouse: a rectangle dragged with the left button zooms into it, the wheel zooms the time
// axis about the pointer, a double-click goes back to the sliding window (or the whole run);
// Ctrl+click sets the first marker and Ctrl+right-click the second. Watches the view's viewport.
class TrendZoom : public QObject {
public:
    explicit TrendZoom(TrendView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QMouseEvent* event);
    void drag(QMouseEvent* event);
    void release(QMouseEvent* event);
    void wheel(QWheelEvent* event);
    // The plot's rectangle in the viewport's coordinates.
    QRect plotRect() const;

    TrendView* m_view;
    QRubberBand* m_band;
    QPoint m_origin;
    bool m_pressed = false;
};

} // namespace recordwindow
