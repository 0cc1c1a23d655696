#include "ui/dropdowncombo.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/singlelinevalidator.h"

namespace ui {

DropDownCombo::DropDownCombo(QWidget* parent) : QComboBox(parent) {
    auto* edit = new QLineEdit(this);
    edit->setValidator(new SingleLineValidator(edit));
    // Slots run in connection order: the flag is raised before QComboBox's own editingFinished
    // handler (connected by setLineEdit) and lowered after it.
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_finishingEdit = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_finishingEdit = false; });

    // No completion: a completed entry would be activated like a choice from the list.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);

    connect(this, &QComboBox::editTextChanged, this, &DropDownCombo::showTextStart);
    connect(this, &QComboBox::currentIndexChanged, this, &DropDownCombo::showTextStart);

    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_finishingEdit) {
            emit chosen(index);
        }
    });
}

void DropDownCombo::showTextStart() {
    if (!lineEdit()->hasFocus()) {
        lineEdit()->setCursorPosition(0);
    }
}

void DropDownCombo::showPopup() {
    emit aboutToShowPopup();
    fitListToEntries();
    QComboBox::showPopup();
}

void DropDownCombo::fitListToEntries() {
    QAbstractItemView* list = view();
    // The widest entry with the item margins, the list's frame, and the scroll bar when the entries
    // are more than the list shows at once; never narrower than the box.
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems()) {
        width += list->verticalScrollBar()->sizeHint().width();
    }
    list->setMinimumWidth(qMax(width, this->width()));
}

void DropDownCombo::wheelEvent(QWheelEvent* event) {
    event->ignore(); // left to the parent; QComboBox would step through the list and "activate"
}

} // namespace ui
