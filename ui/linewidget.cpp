#include "ui/linewidget.h"

#include <QPainter>

namespace ui {

LineWidget::LineWidget(const QLine& line, QWidget* parent) : QWidget(parent), m_line(line) {
    setGeometry(QRect(QPoint(qMin(line.x1(), line.x2()), qMin(line.y1(), line.y2())),
                      QPoint(qMax(line.x1(), line.x2()), qMax(line.y1(), line.y2()))));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0)); // cosmetic: one pixel wide
    // Through the pixel centres, so both end points are drawn.
    const QPointF centre(0.5, 0.5);
    const QLine local = m_line.translated(-geometry().topLeft());
    painter.drawLine(QLineF(local.p1() + centre, local.p2() + centre));
}

} // namespace ui
