#include "ui/dropdowncombo.h"

#include <QLineEdit>
#include <QWheelEvent>

namespace ui {

DropDownCombo::DropDownCombo(QWidget* parent) : QComboBox(parent) {
    auto* edit = new QLineEdit(this);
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
    QComboBox::showPopup();
}

void DropDownCombo::wheelEvent(QWheelEvent* event) {
    event->ignore(); // left to the parent; QComboBox would step through the list and "activate"
}

} // namespace ui
