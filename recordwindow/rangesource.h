#pragma once

#include <QString>
#include <QtGlobal>

namespace recordwindow {

// The exchanges of a run between two times, written as a record file: the live session's kept
// exchanges, or a past run's read back from its file.
class RangeSource {
public:
    virtual ~RangeSource() = default;
    // Writes the exchanges whose time (ms since the epoch) lies in [beginMs, endMs] to path as a
    // record file with the run's header; false with error set when it cannot.
    virtual bool writeRange(qint64 beginMs, qint64 endMs, const QString& path, QString& error) const = 0;
};

} // namespace recordwindow
