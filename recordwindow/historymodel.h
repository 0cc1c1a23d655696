#pragma once

#include <QAbstractTableModel>

#include "record/history.h"
#include "record/localtime.h"

namespace recordwindow {

// The exchange history for a table, newest first: the history's whole rows (the latest
// History::FullRows), each with its time, bytes both ways, round trip and result with a hint. Rows are
// taken in by refresh(), many at once, so the view does not relayout per exchange; rows of a failed
// result are marked.
class HistoryModel : public QAbstractTableModel {
public:
    enum Column { Time, Request, Reply, RoundTrip, ResultColumn, Hint, ColumnCount };

    // wallMs: the wall-clock time (ms since the epoch) of a monotonic time, for the time column.
    HistoryModel(const record::History& history, std::function<qint64(record::Clock::time_point)> wallMs,
                 QObject* parent = nullptr);

    // Takes in what the history has gained since the last call.
    void refresh();
    // The headers and the results' words in the language in use.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The column's title ("时间", "请求", ...).
    static QString ColumnTitle(int section);

    // The history index of a row.
    std::size_t historyIndex(int row) const { return m_total - 1 - static_cast<std::size_t>(row); }

private:
    const record::History& m_history;
    std::function<qint64(record::Clock::time_point)> m_wallMs;
    record::LocalTimeText m_time;
    std::size_t m_total = 0; // history size when last refreshed
    int m_rows = 0;
};

} // namespace recordwindow
