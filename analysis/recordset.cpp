/*
 * Turns record files into one pair of PM2.5 and PM10 series per unit, plus a summary of each file.
 * The port text of a file's header becomes a port key, and that key with a line's address
 * identifies the unit, so runs on one port join across files. The first error ends the reading and
 * only its text is returned. The label and port matching functions use the same key, so a user can
 * name a port in several ways.
 */
#include "analysis/recordset.h"

#include <array>

#include <QFileInfo>

#include "record/recordreader.h"

namespace analysis {

namespace {

// "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/...)" -> "/dev/ttyUSB0"; "COM3" -> "COM3".
QString PortKey(const QString& portLine) {
    QString key = portLine;
    const qsizetype equals = key.indexOf(QStringLiteral(" = "));
    if (equals >= 0)
        key = key.mid(equals + 3);
    const qsizetype paren = key.indexOf(QStringLiteral(" ("));
    if (paren >= 0)
        key = key.left(paren);
    return key.trimmed();
}

} // namespace

QString UnitLabel(const UnitId& unit) {
    QString port = unit.port;
    if (port.startsWith(QStringLiteral("/dev/")))
        port = port.mid(5);
    port.replace(u'/', u'-');
    return QStringLiteral("%1:%2").arg(port).arg(unit.address);
}

// For "COM1 = /dev/pts/5 (...)" with key "/dev/pts/5", this accepts the key, the whole line,
// "COM1", "pts-5" and "5".
bool PortMatches(const QString& given, const QString& portKey, const QString& portLine) {
    if (given == portKey || given == portLine)
        return true;
    const QString comName = portLine.section(QStringLiteral(" = "), 0, 0).trimmed();
    if (portLine.contains(QStringLiteral(" = ")) && given == comName)
        return true;
    const QString label = UnitLabel({portKey, 0}).section(u':', 0, 0);
    return given == label || given == QFileInfo(portKey).fileName();
}

std::variant<RecordSet, QString> ReadRecordFiles(const QStringList& paths) {
    RecordSet set;
    for (const QString& path : paths) {
        record::RecordReader reader;
        if (!reader.open(path))
            return QStringLiteral("%1: %2").arg(path, reader.error());
        RecordFileSummary file;
        file.path = path;
        file.portLine = reader.header().port;
        file.portKey = file.portLine.isEmpty() ? QFileInfo(path).completeBaseName() : PortKey(file.portLine);
        // The unit of each address in this file, found once.
        std::array<int, 256> unitOf;
        // Indexes, not pointers, because set.units may move its elements as it grows. The address
        // is the subscript, so it must lie in 0 to 255.
        unitOf.fill(-1);
        record::RecordLine line;
        while (reader.next(line)) {
            if (!file.firstMs) {
                file.firstMs = line.utcMs;
                file.firstOffsetMinutes = line.offsetMinutes;
            }
            // The greatest time so far, so a clock set back does not lower it; firstMs stays the
            // first line's time.
            file.lastMs = std::max(file.lastMs.value_or(line.utcMs), line.utcMs);
            ++file.exchanges;
            // A line without an address counts for the file but for no unit.
            if (!line.address)
                continue;
            int& index = unitOf[std::size_t(*line.address)];
            if (index < 0) {
                const UnitId id{file.portKey, *line.address};
                const auto known = std::find_if(set.units.begin(), set.units.end(),
                                                [&id](const RecordedUnit& unit) { return unit.id == id; });
                // Taken before push_back, which invalidates known; for a new unit it equals the
                // old size, the slot about to be filled.
                index = int(known - set.units.begin());
                if (known == set.units.end())
                    set.units.push_back(RecordedUnit{id, UnitLabel(id), file.portLine, {}, {}, 0});
                file.addresses.append(*line.address);
            }
            RecordedUnit& unit = set.units[std::size_t(index)];
            ++unit.exchanges;
            if (line.result == "ok") {
                if (line.pm25)
                    unit.pm25.append(line.utcMs, *line.pm25);
                if (line.pm10)
                    unit.pm10.append(line.utcMs, *line.pm10);
            }
        }
        // The loop also ends on a read error, so it is told from the end of the file here.
        if (!reader.error().isEmpty())
            return QStringLiteral("%1: %2").arg(path, reader.error());
        file.droppedCutLine = reader.droppedCutLine();
        set.files.push_back(std::move(file));
    }
    // Files may be given in any order, so the series are sorted once all are read.
    for (RecordedUnit& unit : set.units) {
        unit.pm25.sortByTime();
        unit.pm10.sortByTime();
    }
    return set;
}

} // namespace analysis
