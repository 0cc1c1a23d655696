#include "recordwindow/trendzoom.h"

#include <cmath>

#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

#include "recordwindow/trendview.h"

namespace recordwindow {

namespace {
// A press that moves less than this is a click, not a rectangle.
constexpr int DragThreshold = 4;
// One notch of the wheel shows this share of the span (forward) or its inverse (back).
constexpr double NotchFactor = 0.8;
} // namespace

void TrendView::zoomTo(qint64 beginMs, qint64 endMs, std::optional<std::pair<double, double>> values) {
    if (endMs < beginMs)
        std::swap(beginMs, endMs);
    if (endMs - beginMs < 1000) {
        const qint64 middle = beginMs + (endMs - beginMs) / 2;
        beginMs = middle - 500;
        endMs = middle + 500;
    }
    m_zoom = std::pair{beginMs, endMs};
    if (values && values->second > values->first)
        m_zoomValues = values;
    setProperty("zoomed", true);
    redraw();
}

void TrendView::resetZoom() {
    m_zoom.reset();
    m_zoomValues.reset();
    setProperty("zoomed", false);
    redraw();
}

std::optional<QPointF> TrendView::valueAt(QPoint viewportPoint) const {
    const QPointF scene = mapToScene(viewportPoint);
    const QRectF plot = chart()->plotArea();
    if (!plot.contains(scene) || m_shownEndMs <= m_shownBeginMs)
        return std::nullopt;
    const double ms = double(m_shownBeginMs) +
                      (scene.x() - plot.left()) / plot.width() * double(m_shownEndMs - m_shownBeginMs);
    const double value = m_shownHigh - (scene.y() - plot.top()) / plot.height() * (m_shownHigh - m_shownLow);
    return QPointF(ms, value);
}

TrendZoom::TrendZoom(TrendView* view)
    : QObject(view), m_view(view), m_band(new QRubberBand(QRubberBand::Rectangle, view->viewport())) {
    m_band->setObjectName(QStringLiteral("zoomBand"));
    view->viewport()->installEventFilter(this);
}

QRect TrendZoom::plotRect() const {
    return m_view->mapFromScene(m_view->chart()->plotArea()).boundingRect();
}

// Every press, release and double-click is the trend's own: the chart's scene is left no mouse
// handling of its own (none of its items takes any, and a press passed on to it outside the plot
// has been seen to crash in Qt Charts 6.4).
bool TrendZoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        if (!m_pressed)
            return false;
        drag(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        if (m_pressed)
            release(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return true;
        m_pressed = false;
        m_band->hide();
        if (m_view->zoomed())
            m_view->resetZoom();
        return true;
    case QEvent::Wheel:
        wheel(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::ContextMenu:
        // Ctrl+right-click is the second marker, not a menu.
        return static_cast<QContextMenuEvent*>(event)->modifiers() & Qt::ControlModifier;
    default:
        return false;
    }
}

void TrendZoom::press(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const std::optional<QPointF> value = m_view->valueAt(at);
    if (!value)
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_view->setMarker(event->button() == Qt::LeftButton ? 0 : 1, std::llround(value->x()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_origin = at;
}

void TrendZoom::drag(QMouseEvent* event) {
    const QRect band = QRect(m_origin, event->position().toPoint()).normalized() & plotRect();
    if (band.width() < DragThreshold && band.height() < DragThreshold) {
        m_band->hide();
        return;
    }
    m_band->setGeometry(band);
    m_band->show();
}

void TrendZoom::release(QMouseEvent* event) {
    m_pressed = false;
    const bool dragged = m_band->isVisible();
    m_band->hide();
    if (!dragged || event->button() != Qt::LeftButton)
        return;
    const QRect band =
        QRect(m_origin, event->position().toPoint()).normalized() & plotRect().adjusted(0, 0, -1, -1);
    const std::optional<QPointF> topLeft = m_view->valueAt(band.topLeft());
    const std::optional<QPointF> bottomRight = m_view->valueAt(band.bottomRight());
    if (!topLeft || !bottomRight || band.width() < DragThreshold)
        return;
    // A flat rectangle zooms the time alone; the values stay fitted to what is in view.
    std::optional<std::pair<double, double>> values;
    if (band.height() >= DragThreshold)
        values = std::pair{bottomRight->y(), topLeft->y()};
    m_view->zoomTo(std::llround(topLeft->x()), std::llround(bottomRight->x()), values);
}

void TrendZoom::wheel(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    const QRect plot = plotRect();
    if (notches == 0 || plot.width() <= 0)
        return;
    // About the pointer's time, the pointer held inside the plot (it may be over the time axis).
    const QPoint at(std::clamp(event->position().toPoint().x(), plot.left(), plot.right()),
                    plot.center().y());
    const std::optional<QPointF> value = m_view->valueAt(at);
    if (!value)
        return;
    const auto [beginMs, endMs] = m_view->shownRange();
    const double factor = std::pow(NotchFactor, notches);
    const double pointer = value->x();
    m_view->zoomTo(std::llround(pointer - (pointer - double(beginMs)) * factor),
                   std::llround(pointer + (double(endMs) - pointer) * factor), m_view->zoomedValues());
}

} // namespace recordwindow
