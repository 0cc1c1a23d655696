#include "ui/textbox.h"

#include <utility>
#include <vector>

#include <QPaintEvent>
#include <QPainter>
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
        const PanelLook look{frame->rect.size(), int(frame->state), frame->palette.cacheKey(), behind.rgba(),
                             frame->lineWidth,   int(frame->features), ratio};
        painter->drawPixmap(frame->rect.topLeft(), panel(look, *frame, widget));
    }

private:
    // What the panel's pixels depend on. The boxes of a window come in a handful of looks.
    struct PanelLook {
        QSize size;
        int state = 0;
        qint64 palette = 0;
        QRgb behind = 0;
        int lineWidth = 0;
        int features = 0;
        qreal ratio = 1;
        bool operator==(const PanelLook&) const = default;
    };
    static constexpr std::size_t MaxPanels = 64; // a bound against a style or palette that churns

    PanelCacheStyle() = default;

    const QPixmap& panel(const PanelLook& look, const QStyleOptionFrame& frame, const QWidget* widget) const {
        for (const auto& [known, pixels] : m_panels) {
            if (known == look) {
                return pixels;
            }
        }
        if (m_panels.size() >= MaxPanels) {
            m_panels.clear();
        }
        QPixmap pixels(look.size * look.ratio);
        pixels.setDevicePixelRatio(look.ratio);
        pixels.fill(QColor::fromRgba(look.behind));
        QPainter onPanel(&pixels);
        QStyleOptionFrame at(frame);
        at.rect.moveTopLeft(QPoint(0, 0));
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, &at, &onPanel, widget);
        onPanel.end();
        m_panels.emplace_back(look, std::move(pixels));
        return m_panels.back().second;
    }

    mutable std::vector<std::pair<PanelLook, QPixmap>> m_panels;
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
