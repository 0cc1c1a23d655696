#pragma once

#include <QLabel>

namespace ui {

// A left-aligned caption whose blanks are each half as wide as a Chinese character, the width the
// caption was laid out for, so that text boxes placed in front of its blanks do not hide its words.
// The caption text itself is unchanged; only the drawing spaces it.
class HalfWidthBlankLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
