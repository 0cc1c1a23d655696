#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QList>
#include <QString>
#include <QStringList>

#include "analysis/series.h"

namespace analysis {

// A module: the port it was on and its address there.
struct UnitId {
    QString port; // the device ("/dev/ttyUSB0"), or COMn, or the file's name when the file names no port
    int address = 0;
    bool operator==(const UnitId&) const = default;
};

// "ttyUSB0:1", "pts-5:3", "COM1:2"
QString UnitLabel(const UnitId& unit);
// Whether what the user named (a device path, its base name, COMn, or the port line's whole text)
// is the port of the unit's file.
bool PortMatches(const QString& given, const QString& portKey, const QString& portLine);

struct RecordedUnit {
    UnitId id;
    QString label;
    QString portLine; // the "# port:" line's text
    Series pm25;
    Series pm10;
    qint64 exchanges = 0; // lines with this unit's address, answered or not

    const Series& series(Quantity quantity) const { return quantity == Quantity::Pm25 ? pm25 : pm10; }
};

// One record file as read: for the report's list of inputs.
struct RecordFileSummary {
    QString path;
    QString portLine;
    QString portKey;
    qint64 exchanges = 0;
    std::optional<std::int64_t> firstMs; // the first and last line's times
    std::optional<std::int64_t> lastMs;
    int firstOffsetMinutes = 0; // the UTC offset of its first line
    QList<int> addresses;
    bool droppedCutLine = false; // a last line cut short was left out
};

struct RecordSet {
    std::vector<RecordedUnit> units; // in the order first seen
    std::vector<RecordFileSummary> files;
};

// Reads the record files (any number, several modules in each) into one series per unit and
// reading, in time order; a unit seen in several files (one port, several runs) is one series. The
// error names the file and the line.
std::variant<RecordSet, QString> ReadRecordFiles(const QStringList& paths);

} // namespace analysis
