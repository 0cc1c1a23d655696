#pragma once

#include <QValidator>

namespace ui {

// Keeps a single-line text box to one line, as the classic single-line box does: of a text pasted,
// dropped or typed in with line breaks, only what comes before its first break is taken, and the
// text around the insertion stays. (Qt's line edit would keep the breaks unseen: "1\n" reads "1"
// but is no number.) Every text is acceptable otherwise; checking the numbers is the controller's.
class SingleLineValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

} // namespace ui
