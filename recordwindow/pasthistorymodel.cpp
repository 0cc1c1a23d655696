/*
 * Serves the lines of a past record as table rows without holding them all. A view's request goes
 * from data() to row(), which reads the whole block around the line, has rowOf() turn each line
 * into finished texts, and keeps a limited number of blocks. The texts are made in the language in
 * use, so after a language change retranslate() has to drop them. When the record has grown,
 * refresh() announces the new rows.
 */
#include "recordwindow/pasthistorymodel.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>

#include "recordwindow/historymodel.h"
#include "recordwindow/resulttext.h"

namespace recordwindow {

namespace {
// Passes the size along, since a string_view need not end in a zero, and copies the text, so a row
// does not depend on the line it came from.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
} // namespace

PastHistoryModel::PastHistoryModel(const record::PastRecord& run, QObject* parent)
    : QAbstractTableModel(parent), m_run(run) {
    refresh();
}

void PastHistoryModel::refresh() {
    // Qt counts rows in int, so lines beyond INT_MAX are not shown.
    const int total = int(std::min<std::size_t>(m_run.lines(), std::size_t(INT_MAX)));
    if (total == m_rows)
        return;
    // The last block may have been read while it was shorter.
    if (m_rows > 0)
        m_blocks.erase(record::RecordIndex::BlockStart(std::size_t(m_rows - 1)));
    // Both ends are inclusive: growing from 100 to 130 lines inserts rows 100 to 129. m_rows must
    // change only between the two calls, or the views would see a count that does not fit the
    // announcement.
    beginInsertRows({}, m_rows, total - 1);
    m_rows = total;
    endInsertRows();
}

int PastHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

void PastHistoryModel::retranslate() {
    // The order list goes with the blocks, or later evictions would count blocks that are no
    // longer there.
    m_blocks.clear();
    m_order.clear();
    emit headerDataChanged(Qt::Horizontal, 0, HistoryModel::ColumnCount - 1);
    // An empty table has no valid corner indexes to announce.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, HistoryModel::ColumnCount - 1));
}

int PastHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : HistoryModel::ColumnCount;
}

PastHistoryModel::Row PastHistoryModel::rowOf(const record::RecordLine& line) const {
    Row row;
    row.cells[HistoryModel::Time] = m_time.dateTimeMs(line.utcMs);
    row.cells[HistoryModel::Request] = Text(line.request);
    row.cells[HistoryModel::Reply] = Text(line.reply);
    if (line.roundTripMs)
        row.cells[HistoryModel::RoundTrip] = QString::number(*line.roundTripMs, 'f', 1);
    // Kept as the file has it, in no language, for callers that ask by Qt::UserRole.
    row.resultName = Text(line.result);
    const auto named = record::ParseResultName(line.result);
    QString hint;
    if (named) {
        row.failed = named->result != record::Result::Ok && named->result != record::Result::LineBack;
        row.cells[HistoryModel::ResultColumn] = ResultWords(named->result, named->exceptionCode);
        hint = ResultHint(named->result, named->exceptionCode, !line.request.empty());
        // A good exchange needs no advice, so its two readings take the hint's place when both are
        // present.
        if (named->result == record::Result::Ok && line.pm25 && line.pm10)
            hint = QStringLiteral("PM2.5 %1  PM10 %2").arg(*line.pm25, 0, 'f', 1).arg(*line.pm10, 0, 'f', 1);
    } else {
        // A result of a newer program: shown as the file has it.
        row.cells[HistoryModel::ResultColumn] = row.resultName;
        hint = QCoreApplication::translate("RecordWindow", "本程序不认识的结果，按文件原样显示");
    }
    // Flags follow the hint after two spaces, as in "PM2.5 12.3  PM10 20.0  [x]"; without a hint
    // the brackets stand alone.
    if (!line.flags.empty())
        hint += (hint.isEmpty() ? QString() : QStringLiteral("  ")) + QStringLiteral("[%1]").arg(Text(line.flags));
    row.cells[HistoryModel::Hint] = hint;
    return row;
}

// The pointer leads into a kept block, and a later call may evict that block, so use it before
// asking for another row.
const PastHistoryModel::Row* PastHistoryModel::row(int n) const {
    const std::size_t first = record::RecordIndex::BlockStart(std::size_t(n));
    auto found = m_blocks.find(first);
    if (found == m_blocks.end()) {
        std::vector<Row> rows;
        rows.reserve(record::RecordIndex::BlockLines);
        QString error;
        // On a failed read the rows received so far are still kept as the block, and the error is
        // noted in m_error.
        if (!m_run.readLines(first, record::RecordIndex::BlockLines,
                             [&](const record::RecordLine& line) { rows.push_back(rowOf(line)); }, error))
            m_error = error;
        // Room is made before the new block goes in, by the order of reading and not of last use.
        if (m_order.size() >= KeptBlocks) {
            m_blocks.erase(m_order.front());
            m_order.pop_front();
        }
        found = m_blocks.emplace(first, std::move(rows)).first;
        m_order.push_back(first);
    }
    // In the block starting at 200, row 250 is at place 50. A block that came out shorter has no
    // such place, and data() then gives an empty cell.
    const std::size_t at = std::size_t(n) - first;
    return at < found->second.size() ? &found->second[at] : nullptr;
}

QVariant PastHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const Row* r = row(index.row());
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return r->cells[index.column()];
    case Qt::ToolTipRole:
        // Only these columns can hold texts too long for their width; an empty cell gives no
        // value, so no tooltip appears.
        if (index.column() == HistoryModel::Hint || index.column() == HistoryModel::Reply ||
            index.column() == HistoryModel::Request)
            return r->cells[index.column()].isEmpty() ? QVariant() : QVariant(r->cells[index.column()]);
        break;
    case Qt::BackgroundRole:
        if (r->failed)
            return QBrush(QColor(255, 228, 225));
        break;
    case Qt::ForegroundRole:
        if (r->failed)
            return QBrush(QColor(160, 0, 0));
        break;
    case Qt::UserRole:
        return r->resultName;
    default:
        break;
    }
    return {};
}

QVariant PastHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return HistoryModel::ColumnTitle(section);
}

} // namespace recordwindow
