/*
 * Paints the caption in place of QLabel, run by run from the left: blanks only move the pen, other
 * characters are drawn.
 */
#include "ui/halfwidthblanklabel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ui {

void HalfWidthBlankLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(font());
    const qreal blank = metrics.horizontalAdvance(QChar(0x4E2D)) / 2; // half of 中
    const QRectF area = contentsRect();
    // drawText takes the baseline, hence the ascent.
    QPointF at(area.left(), area.top() + metrics.ascent());

    const QString caption = text();
    qsizetype start = 0;
    while (start < caption.size()) {
        const bool blanks = caption[start] == QLatin1Char(' ');
        qsizetype end = start;
        // The character at start always matches, so no run is empty and the outer loop ends. Two
        // blanks between words form one run, a full 中 wide.
        while (end < caption.size() && (caption[end] == QLatin1Char(' ')) == blanks) {
            ++end;
        }
        const QString run = caption.mid(start, end - start);
        if (blanks) {
            at.rx() += blank * run.size();
        } else {
            painter.drawText(at, run);
            at.rx() += metrics.horizontalAdvance(run);
        }
        start = end;
    }
}

} // namespace ui
