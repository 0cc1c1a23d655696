#pragma once

#include <QComboBox>

namespace ui {

// A drop-down combination box: an editable text field and a list that drops down. Only an entry
// chosen from the list (in the drop-down, or with the arrow keys) counts as a choice; typing into the
// text field never does, not even when the typed text matches an entry and editing ends. Selecting
// an entry from code (setCurrentIndex) is no choice either. The mouse wheel chooses nothing, so that
// scrolling over the window cannot switch the port by accident. The dropped-down list is as wide as
// its widest entry, so no entry is cut short, however narrow the box.
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownCombo(QWidget* parent = nullptr);

    void showPopup() override;
    // Scrolls a text wider than the field back to its beginning, unless the operator is editing.
    void showTextStart();

protected:
    void wheelEvent(QWheelEvent* event) override;

signals:
    // An entry was chosen from the list: the box's Click.
    void chosen(int index);
    // The list is about to drop down, e.g. to refresh item tooltips.
    void aboutToShowPopup();

private:
    void fitListToEntries();

    // True while the text field reports the end of an edit, during which QComboBox itself selects
    // and "activates" an entry whose text matches what was typed.
    bool m_finishingEdit = false;
};

} // namespace ui
