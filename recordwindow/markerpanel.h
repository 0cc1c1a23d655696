#pragma once

#include <QCoreApplication>
#include <QWidget>

#include "app/saidtexts.h"

#include "record/localtime.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace recordwindow {

class RangeSource;
class TrendView;

// The two markers' figures under the trend: their times and Δt, for each reading its value at each
// marker and the difference, and the count, lowest, highest and mean between them; "导出区间…"
// writes the exchanges between them as a record file. Shown once a marker is set.
class MarkerPanel : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(MarkerPanel)

public:
    MarkerPanel(TrendView& trend, QWidget* parent = nullptr);

    // Where "导出区间…" takes the exchanges from; none: the button is off.
    void setRangeSource(const RangeSource* source);
    // Works the figures out afresh (the markers moved, or the run went on).
    void refresh();
    // Writes the exchanges between the markers to path; the panel's message says how it went.
    bool exportRange(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    void chooseExport();
    void setCell(int row, int column, const QString& text);

    TrendView& m_trend;
    const RangeSource* m_source = nullptr;
    QLabel* m_times;
    QTableWidget* m_table;
    QLabel* m_note;    // where the figures come from, when not from every reading
    QLabel* m_message; // how the range export went
    QPushButton* m_export;
    record::LocalTimeText m_time;
    app::SaidTexts m_texts;
};

} // namespace recordwindow
