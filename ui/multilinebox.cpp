#include "ui/multilinebox.h"

#include <QTextDocument>

namespace ui {

MultiLineBox::MultiLineBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1); // a line of text fits the low send box
}

void MultiLineBox::replaceText(const QString& text) {
    // The count holds one separator more than the text; comparing it first spares building the
    // box's text when the lengths already differ, as with every reply after the cleared box.
    if (document()->characterCount() == text.size() + 1 && toPlainText() == text) {
        return;
    }
    setPlainText(text);
}

} // namespace ui
