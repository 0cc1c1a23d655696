#pragma once

#include <QApplication>
#include <QChartView>
#include <QMouseEvent>

// A Ctrl+click (or Ctrl+right-click) at a share of the trend's plot width, as the operator sets a
// marker; for the documentation's pictures.
inline void CtrlClickTrend(QChartView* trend, double share, Qt::MouseButton button) {
    const QRectF plot = trend->chart()->plotArea();
    const QPoint at = trend->mapFromScene(QPointF(plot.left() + share * plot.width(), plot.center().y()));
    QWidget* viewport = trend->viewport();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(viewport, &event);
    }
}
