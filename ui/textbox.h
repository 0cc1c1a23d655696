#pragma once

#include <QLineEdit>

namespace ui {

// A single-line text box that paints all of its rectangle: the corners its rounded frame leaves
// are filled with the background of the frame behind it first. Opaque, it spares Qt repainting the
// frame and the captions beneath it each time its text changes, as the value fields' does every
// poll; the pixels are the same.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    TextBox(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
