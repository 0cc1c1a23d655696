#pragma once

#include <deque>
#include <map>
#include <vector>

#include <QAbstractTableModel>

#include "record/localtime.h"
#include "record/pastrecord.h"

namespace recordwindow {

// The exchange lines of a past run for the history table, in the file's order, with the live
// history's columns and texts. The lines are read back from the file when the view asks for them,
// a block at a time, and only the few blocks last shown are kept.
class PastHistoryModel : public QAbstractTableModel {
public:
    explicit PastHistoryModel(const record::PastRecord& run, QObject* parent = nullptr);

    // Takes in the lines the run has gained (a file that grows).
    void refresh();
    // The rows' words in the language in use: the rows read are read again when next shown.
    void retranslate();
    // Why the file could not be read back, when it could not; empty while all is well.
    const QString& error() const { return m_error; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QString cells[6];
        QString resultName; // as the file has it
        bool failed = false;
    };
    const Row* row(int n) const;
    Row rowOf(const record::RecordLine& line) const;

    static constexpr std::size_t KeptBlocks = 8;
    const record::PastRecord& m_run;
    record::LocalTimeText m_time;
    int m_rows = 0;
    mutable std::map<std::size_t, std::vector<Row>> m_blocks; // by first line
    mutable std::deque<std::size_t> m_order;                  // oldest first
    mutable QString m_error;
};

} // namespace recordwindow
