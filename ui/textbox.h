#pragma once

#include <QLineEdit>

namespace ui {

// A single-line text box that paints all of its rectangle: its panel is drawn over the background
// of the frame behind it (the window's colour, which the frames show), once per size and state, and
// copied from then on. Opaque, it spares Qt repainting the frame and the captions beneath it each
// time its text changes, as the value fields' does every poll; the pixels are the same.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    TextBox(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
