#pragma once

#include <QPlainTextEdit>

namespace ui {

// A multi-line text box: wrapped at its width (at a word boundary where there is one), no scroll
// bars, Tab moves on to the next control.
class MultiLineBox : public QPlainTextEdit {
    Q_OBJECT
public:
    MultiLineBox(const QString& text, QWidget* parent);

    // The program's writes: the text replaced, skipped when the box already holds it (each poll
    // writes the same request into the send box). Emptying a shown box takes effect at the next turn
    // of the event loop, before the box is next painted, unless a new text comes first: a reply
    // handled in the same turn as its request then fills the box in one edit.
    void replaceText(const QString& text);
    // The text as the program last wrote it (or the operator typed it): empty while an emptying waits.
    QString text() const { return m_emptyPending ? QString() : toPlainText(); }

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void edit(const QString& text);
    // Does a waiting emptying.
    void emptyNow();
    // Does the waiting emptying before an event that shows or uses the box's text.
    void catchUp(const QEvent* event);

    bool m_emptyPending = false;
    // Characters replaced since the document last started afresh.
    qsizetype m_replaced = 0;
    static constexpr qsizetype StartAfreshAfter = 16 * 1024;
};

} // namespace ui
