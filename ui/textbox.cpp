#include "ui/textbox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOptionFrame>

namespace ui {

namespace {
// The application's style, with the text box's panel (its frame and the white within) drawn once
// per size, state and colours over the background behind the box, and copied from then on: the
// rounded, anti-aliased frame is the costliest part of repainting a value field every poll. The
// copy is opaque, so it is the same pixels as the panel drawn straight over that background.
class PanelCacheStyle : public QProxyStyle {
public:
    static PanelCacheStyle* instance() {
        static auto* style = new PanelCacheStyle; // lives as long as the application's style
        return style;
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || !frame || !widget) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QColor behind = widget->palette().color(QPalette::Window);
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QString key = QStringLiteral("vt28c71-textbox %1x%2 %3 %4 %5 %6 %7 %8")
                                .arg(frame->rect.width())
                                .arg(frame->rect.height())
                                .arg(int(frame->state))
                                .arg(frame->palette.cacheKey())
                                .arg(behind.rgba())
                                .arg(frame->lineWidth)
                                .arg(int(frame->features))
                                .arg(ratio);
        QPixmap panel;
        if (!QPixmapCache::find(key, &panel)) {
            panel = QPixmap(frame->rect.size() * ratio);
            panel.setDevicePixelRatio(ratio);
            panel.fill(behind);
            QPainter onPanel(&panel);
            QStyleOptionFrame at(*frame);
            at.rect.moveTopLeft(QPoint(0, 0));
            QProxyStyle::drawPrimitive(element, &at, &onPanel, widget);
            onPanel.end();
            QPixmapCache::insert(key, panel);
        }
        painter->drawPixmap(frame->rect.topLeft(), panel);
    }

private:
    PanelCacheStyle() = default;
};
} // namespace

TextBox::TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setStyle(PanelCacheStyle::instance());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TextBox::paintEvent(QPaintEvent* event) {
    if (!hasFrame()) {
        // Without its panel the box would not cover its rectangle: the background behind it first.
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().brush(QPalette::Window));
    }
    QLineEdit::paintEvent(event);
}

} // namespace ui
