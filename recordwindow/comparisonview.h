#pragma once

#include <optional>

#include <QCoreApplication>
#include <QWidget>

#include "app/saidtexts.h"

#include "analysis/filecomparison.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QTableWidget;

namespace recordwindow {

// Record files against a reference, as `vt28c71 compare` computes it (analysis::CompareFiles): for
// each module the scatter of its means against the reference's with the fitted line and the 1:1
// line, and the metrics with their verdicts at the chosen averaging (1 min, 1 h or 24 h, which
// decides) and at 1 h and 24 h. A window of its own.
class ComparisonView : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(ComparisonView)

public:
    explicit ComparisonView(QWidget* parent = nullptr);

    // Compares the request's files (its averaging as the one chosen here); false when the files
    // cannot be compared, the message then saying why.
    bool compare(const analysis::FileComparisonRequest& request);
    // The comparison shown, if one is.
    const std::optional<analysis::FileComparison>& shown() const { return m_shown; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void recompare();
    void showTable(const analysis::Comparison& comparison);
    void showScatters(const analysis::Comparison& comparison);
    QWidget* scatter(const analysis::UnitComparison& unit, const QString& reference, std::int64_t intervalMs);

    analysis::FileComparisonRequest m_request;
    std::optional<analysis::FileComparison> m_shown;
    QComboBox* m_average;
    QLabel* m_summary;
    QTableWidget* m_table;
    QGridLayout* m_charts;
    QLabel* m_notes;
    app::SaidTexts m_texts;
};

} // namespace recordwindow
