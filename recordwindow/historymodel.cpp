/*
 * Shows the exchange history as table rows, the newest at row 0. The model copies no exchanges: it
 * keeps the history's size at the last refresh() and the number of rows shown, and data() turns a
 * row into a history index and looks the exchange up at each call. What the history gains stays
 * unseen until refresh() announces it to the views, so someone has to call that regularly. The
 * history is held by reference and must outlive the model.
 */
#include "recordwindow/historymodel.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>

#include "protocol/hextext.h"
#include "protocol/modbus.h"
#include "recordwindow/resulttext.h"

namespace recordwindow {

namespace {
QString Hex(const QByteArray& bytes) {
    return protocol::EchoText({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size())})
        .trimmed();
}
} // namespace

HistoryModel::HistoryModel(const record::History& history,
                           std::function<qint64(record::Clock::time_point)> wallMs, QObject* parent)
    : QAbstractTableModel(parent), m_history(history), m_wallMs(std::move(wallMs)) {}

void HistoryModel::refresh() {
    const std::size_t total = m_history.size();
    // Besides saving work, this keeps added from being 0, for which the insertion below would
    // announce the invalid range 0 to -1.
    if (total == m_total)
        return;
    const int cap = static_cast<int>(record::History::FullRows);
    // If more has arrived than fits, only the newest FullRows are taken in; keep is then 0 and
    // every old row leaves. With a cap of 100, 90 rows shown and 30 new ones, keep is 70: rows 70
    // to 89 go and 30 come in.
    const int added = static_cast<int>(std::min<std::size_t>(total - m_total, std::size_t(cap)));
    // Rows that fall out of the whole rows leave at the bottom, the new ones come in at the top.
    const int keep = std::min(m_rows, cap - added);
    if (keep < m_rows) {
        // The removal runs while m_total is still the old one, so the rows that stay keep their
        // exchanges while the views react.
        beginRemoveRows({}, keep, m_rows - 1);
        m_rows = keep;
        endRemoveRows();
    }
    beginInsertRows({}, 0, added - 1);
    // m_total and m_rows change together inside the insertion, since historyIndex() counts back
    // from m_total. When it goes from 10 to 13, the exchange at index 9 moves from row 0 to row 3,
    // just as the insertion of three rows says.
    m_total = total;
    m_rows = keep + added;
    endInsertRows();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rows;
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    // The check on the row also keeps historyIndex() from counting below 0.
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    // The history can grow between two refreshes; a row that it no longer holds whole gives empty
    // cells.
    const record::Exchange* e = m_history.full(historyIndex(index.row()));
    if (!e)
        return {};
    // Every result but Ok and LineBack is marked as failed, a late reply included.
    const bool failed = e->result != record::Result::Ok && e->result != record::Result::LineBack;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Time:
            return m_time.dateTimeMs(m_wallMs(e->sent));
        case Request:
            return Hex(e->request);
        case Reply:
            return Hex(e->reply);
        case RoundTrip:
            // Without a measured round trip the cell stays empty instead of showing 0.0.
            return e->roundTrip
                       ? QString::number(std::chrono::duration<double, std::milli>(*e->roundTrip).count(),
                                         'f', 1)
                       : QString();
        case ResultColumn:
            return ResultWords(e->result, e->exceptionCode);
        case Hint: {
            // The general hint comes first; readings take its place where there are some (123
            // tenths read 12.3), then a reported address does. The flags are appended at the end,
            // so they show beside whichever text won.
            QString hint = ResultHint(e->result, e->exceptionCode, !e->request.isEmpty());
            if ((e->result == record::Result::Ok || e->result == record::Result::LateReply) && e->pm25)
                hint = QStringLiteral("PM2.5 %1  PM10 %2")
                           .arg(*e->pm25 / 10.0, 0, 'f', 1)
                           .arg(*e->pm10 / 10.0, 0, 'f', 1);
            // The address request's answer: the address the module gave.
            if (e->result == record::Result::Ok && !e->request.isEmpty() &&
                std::uint8_t(e->request[0]) == protocol::ReadAddressStation && e->address())
                hint = QCoreApplication::translate("RecordWindow", "模块地址 %1").arg(*e->address());
            if (e->flags)
                hint += (hint.isEmpty() ? QString() : QStringLiteral("  ")) +
                        QStringLiteral("[%1]").arg(record::FlagNames(e->flags));
            return hint;
        }
        }
        break;
    case Qt::ToolTipRole:
        // The whole text of a cell that the column may cut.
        if (index.column() == Hint || index.column() == Reply || index.column() == Request) {
            // Asks for the cell's own display text, so the two cannot differ. An empty one gives
            // an invalid value, and no tooltip appears.
            const QString text = data(index, Qt::DisplayRole).toString();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        break;
    case Qt::BackgroundRole:
        if (failed)
            return QBrush(QColor(255, 228, 225));
        break;
    case Qt::ForegroundRole:
        if (failed)
            return QBrush(QColor(160, 0, 0));
        break;
    case Qt::UserRole: // the result's file name, for tests and filters
        return record::ResultName(e->result, e->exceptionCode);
    default:
        break;
    }
    return {};
}

void HistoryModel::retranslate() {
    // Announces changed texts rather than a reset, so views keep their selection and position.
    // Without rows there is no valid index to name, hence the check.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ColumnTitle(section);
}

// The titles are looked up in the context "RecordWindow", like the address hint in data(): the
// class declares no context of its own, and another name here would miss the translations.
QString HistoryModel::ColumnTitle(int section) {
    switch (section) {
    case Time:
        return QCoreApplication::translate("RecordWindow", "时间");
    case Request:
        return QCoreApplication::translate("RecordWindow", "请求");
    case Reply:
        return QCoreApplication::translate("RecordWindow", "应答");
    case RoundTrip:
        return QCoreApplication::translate("RecordWindow", "往返 (ms)");
    case ResultColumn:
        return QCoreApplication::translate("RecordWindow", "结果");
    case Hint:
        return QCoreApplication::translate("RecordWindow", "说明");
    }
    return {};
}

} // namespace recordwindow
