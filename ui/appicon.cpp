#include "ui/appicon.h"

#include <QPainter>
#include <QPixmap>

namespace ui {

QImage AppIconImage() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The module's housing.
        p.setPen(QPen(QColor(40, 48, 60), 1.0));
        p.setBrush(QColor(70, 86, 104));
        p.drawRoundedRect(QRectF(1.5, 3.5, 29, 25), 4, 4);
        // The air inlet with particles drifting in.
        p.setBrush(QColor(226, 232, 238));
        p.drawEllipse(QRectF(4.5, 8.5, 15, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 104, 80));
        const QPointF dust[] = {{9, 12}, {14, 13}, {11, 17}, {16, 19}, {8, 19}, {13, 21}};
        for (const QPointF& particle : dust) {
            p.drawEllipse(particle, 1.2, 1.2);
        }
        // The status lamp, green as after a reply.
        p.setPen(QPen(QColor(86, 162, 2), 1.0));
        p.setBrush(QColor(40, 250, 2));
        p.drawEllipse(QRectF(22.5, 8.5, 6, 6));
        // Two pins of the connector.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 170, 60));
        p.drawRect(QRectF(23, 19, 2, 6));
        p.drawRect(QRectF(26, 19, 2, 6));
    }
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

QIcon AppIcon() {
    return QIcon(QPixmap::fromImage(AppIconImage()));
}

} // namespace ui
