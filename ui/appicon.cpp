#include "ui/appicon.h"

#include <QPainter>
#include <QPixmap>

namespace ui {

namespace {
// An indexed copy whose colour table holds exactly the picture's colours (at most 256 of them);
// QImage's own conversion falls back to a fixed palette for pictures with transparency.
QImage ToExactPalette(const QImage& picture) {
    QList<QRgb> table;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!table.contains(picture.pixel(x, y))) {
                table.append(picture.pixel(x, y));
            }
        }
    }
    Q_ASSERT(table.size() <= 256);
    QImage indexed(picture.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            indexed.setPixel(x, y, static_cast<uint>(table.indexOf(picture.pixel(x, y))));
        }
    }
    return indexed;
}
} // namespace

void PaintAppIcon(QPainter& p) {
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

QImage AppIconImage() {
    QImage image(AppIconSize, AppIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // Drawn without antialiasing: a few flat colours, so the 256-colour palette holds them exactly.
        QPainter p(&image);
        PaintAppIcon(p);
    }
    return ToExactPalette(image);
}

QIcon AppIcon() {
    return QIcon(QPixmap::fromImage(AppIconImage()));
}

} // namespace ui
