#pragma once

#include <QLine>
#include <QWidget>

namespace ui {

// A one-pixel line between two points of its parent, in the text colour. The widget covers the
// line's bounding box and draws nothing else, so whatever lies behind shows around the stroke.
class LineWidget : public QWidget {
    Q_OBJECT
public:
    LineWidget(const QLine& line, QWidget* parent);

    // End points in the parent's coordinates.
    QLine line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLine m_line;
};

} // namespace ui
