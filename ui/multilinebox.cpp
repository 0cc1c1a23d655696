#include "ui/multilinebox.h"

#include <QTextCursor>
#include <QTextDocument>

namespace ui {

MultiLineBox::MultiLineBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1); // a line of text fits the low send box
    // What the program writes here replaces the text, as setPlainText would, which keeps no undo
    // history either; kept, it would grow by two steps with every poll.
    document()->setUndoRedoEnabled(false);
}

void MultiLineBox::replaceText(const QString& text) {
    if (text.isEmpty() && isVisible()) {
        if (!m_emptyPending && !document()->isEmpty()) {
            m_emptyPending = true;
            // A queued call runs before the window's next repaint, which Qt posts at a lower
            // priority, so the emptied box is painted in that same pass. Emptied while painting, it
            // would ask for a pass of its own.
            QMetaObject::invokeMethod(this, &MultiLineBox::emptyNow, Qt::QueuedConnection);
        }
        return;
    }
    m_emptyPending = false;
    // The count holds one separator more than the text; comparing it first spares building the
    // box's text when the lengths already differ, as with every reply after the cleared box.
    if (document()->characterCount() == text.size() + 1 && toPlainText() == text) {
        return;
    }
    edit(text);
}

void MultiLineBox::edit(const QString& text) {
    // The document keeps the text it took out until a good deal has gathered (after a flood of
    // line garbage, a few hundred KiB). When the box is emptied after that much, the document starts
    // afresh and gives it all back.
    m_replaced += document()->characterCount();
    if (text.isEmpty() && m_replaced > StartAfreshAfter) {
        m_replaced = 0;
        document()->clear();
        return;
    }
    // Through a cursor the document keeps its block, formats and layout, which setPlainText tears
    // down and builds anew; inside one edit block the text is laid out once, at its end, and not
    // for each step of the cursor.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    if (text.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(text);
    }
    cursor.endEditBlock();
}

void MultiLineBox::emptyNow() {
    if (m_emptyPending) {
        m_emptyPending = false;
        edit(QString());
    }
}

void MultiLineBox::catchUp(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint: // should a paint come first, it shows the empty box
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        emptyNow();
        break;
    default:
        break;
    }
}

bool MultiLineBox::event(QEvent* event) {
    if (m_emptyPending) {
        catchUp(event);
    }
    return QPlainTextEdit::event(event);
}

bool MultiLineBox::viewportEvent(QEvent* event) {
    if (m_emptyPending) {
        catchUp(event);
    }
    return QPlainTextEdit::viewportEvent(event);
}

} // namespace ui
