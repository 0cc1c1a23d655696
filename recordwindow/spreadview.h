#pragma once

#include <functional>

#include <QCoreApplication>
#include <QWidget>

#include "app/saidtexts.h"
#include "record/pollrounds.h"

class QLabel;
class QTableWidget;

namespace recordwindow {

// How the modules on one line agree: the latest poll round's lowest and highest PM2.5 and PM10, each
// module's deviation from the median of the others in ug/m3 and %, its mean deviation over the run,
// and the state of the check "spread". Names for tests: "spreadRound" (the round's extent),
// "spreadTable" (a row per module).
class SpreadView : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(SpreadView)

public:
    explicit SpreadView(QWidget* parent = nullptr);

    // rounds: the line's, or nullptr before its first round; name: a module's name by its address.
    void show(const record::PollRounds* rounds, const std::function<QString(std::uint8_t)>& name);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setCell(int row, int column, const QString& text, const QColor& background = {});

    QLabel* m_round;
    QTableWidget* m_table;
    std::function<QString()> m_roundText;
    app::SaidTexts m_texts;
};

} // namespace recordwindow
