#pragma once

#include <QPlainTextEdit>

namespace ui {

// A multi-line text box: wrapped at its width (at a word boundary where there is one), no scroll
// bars, Tab moves on to the next control.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    MultiLineBox(const QString& text, QWidget* parent);

    // setPlainText, skipped when the box already holds the text: each poll writes the same request
    // into the send box, and setPlainText lays the text out (twice) and repaints it even then.
    void replaceText(const QString& text);
};

} // namespace ui
