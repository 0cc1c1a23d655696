#include "recordwindow/liverangesource.h"

#include "record/historyexport.h"
#include "record/session.h"

namespace recordwindow {

bool LiveRangeSource::writeRange(qint64 beginMs, qint64 endMs, const QString& path, QString& error) const {
    const record::History& history = m_session.history();
    const qint64 startMs = m_session.wallMs(history.start());
    const auto at = [&](qint64 ms) { return history.start() + std::chrono::milliseconds(ms - startMs); };
    record::HistoryExport exporter(history, m_session.historyHeader());
    // At most the exchanges kept whole, written at once: a range is an operator's choice of minutes
    // or hours, and the export of the whole of them takes a fraction of a second.
    if (exporter.openRange(path, at(beginMs), at(endMs))) {
        while (exporter.step(exporter.total() + 1)) {
        }
    }
    if (exporter.failed()) {
        error = exporter.error();
        return false;
    }
    return true;
}

} // namespace recordwindow
