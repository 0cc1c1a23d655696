#pragma once

#include "recordwindow/rangesource.h"

namespace record {
class Session;
}

namespace recordwindow {

// A range of the live session: its exchanges still kept whole and the line's events among them, with
// the header its whole export writes (a '#' line says what of the range is kept only as aggregates).
class LiveRangeSource : public RangeSource {
public:
    explicit LiveRangeSource(const record::Session& session) : m_session(session) {}
    bool writeRange(qint64 beginMs, qint64 endMs, const QString& path, QString& error) const override;

private:
    const record::Session& m_session;
};

} // namespace recordwindow
