#include "ui/singlelinevalidator.h"

namespace ui {

namespace {
bool IsLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
} // namespace

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    const auto first = std::find_if(input.cbegin(), input.cend(), IsLineBreak);
    if (first == input.cend()) {
        return Acceptable;
    }
    // The box never holds a break, so this one came with the text just inserted, which ends at the
    // cursor: drop from the break to the end of the insertion (to the end of the text when the
    // cursor stands before the break, as after a text set from code).
    const int from = int(first - input.cbegin());
    const int to = pos > from ? pos : int(input.size());
    input.remove(from, to - from);
    pos = from;
    // A second break could only come from the same insertion; there is none left before `to`.
    return validate(input, pos);
}

} // namespace ui
