/*
 * Keeps a CSV log of station events and reads it back. An event goes out through StationLogLine,
 * which formats and quotes its fields, and StationLog::append, which writes and flushes the line.
 * It comes back through ParseCsv and EventOf, by way of StationLog::read. Both directions find a
 * field by its position, so the header, the column count, StationLogLine and EventOf must change
 * together. Failures are returned as text, and an empty optional means success.
 */
#include "master/stationlog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "record/localtime.h"

namespace master {

const char* const StationLogHeader = "time,kind,station,operator,serial,port,address,verdict,failed,"
                                     "pm2_5_mean,pm10_mean,reply_rate,plan,plan_sha256";

namespace {

// read() checks each record against this count before EventOf indexes fields 0 to 13, so it must
// equal the number of names in StationLogHeader.
constexpr int ColumnCount = 14;

bool StartsLikeFormula(const QString& text) {
    qsizetype at = 0;
    // A spreadsheet skips leading tabs and carriage returns before it looks for a formula.
    while (at < text.size() && (text.at(at) == u'\t' || text.at(at) == u'\r')) {
        ++at;
    }
    // Text of nothing but tabs and carriage returns counts as a formula too; empty text does not.
    if (at > 0 && at == text.size()) {
        return true;
    }
    return at < text.size() && QStringLiteral("=+-@").contains(text.at(at));
}

// A missing value becomes an empty field, which stays distinct from a measured 0.0.
// QString::number() writes a decimal point whatever the locale, so no comma can split the field.
QString Number(const std::optional<double>& value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QString();
}

// EventOf parses this text with Qt::ISODateWithMs, so the two must stay compatible.
QString TimeText(const QDateTime& time) {
    std::string text;
    record::LocalTimeText().appendIso(text, time.toMSecsSinceEpoch());
    return QString::fromStdString(text);
}

std::optional<double> OptionalNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Needs all 14 fields, which the caller checks. Address, means or rate that do not parse as
// numbers are left unset rather than reported.
StationEvent EventOf(const QStringList& fields) {
    StationEvent event;
    event.time = QDateTime::fromString(fields.at(0), Qt::ISODateWithMs);
    event.kind = fields.at(1);
    event.station = fields.at(2);
    event.operatorName = fields.at(3);
    event.serial = fields.at(4);
    event.port = fields.at(5);
    bool ok = false;
    const int address = fields.at(6).toInt(&ok);
    if (ok) {
        event.address = address;
    }
    event.verdict = fields.at(7);
    // split() on an empty string would give a list holding one empty criterion, not an empty list.
    event.failed = fields.at(8).isEmpty() ? QStringList() : fields.at(8).split(u';');
    event.pm25Mean = OptionalNumber(fields.at(9));
    event.pm10Mean = OptionalNumber(fields.at(10));
    event.replyRate = OptionalNumber(fields.at(11));
    event.plan = fields.at(12);
    event.planSha256 = fields.at(13);
    return event;
}

} // namespace

// The apostrophe goes on before the quoting, so it ends up inside the quotes: =A1,B1 becomes
// "'=A1,B1", while a plain =A1 becomes '=A1 with no quotes.
QString StationLogField(const QString& text) {
    const QString safe = StartsLikeFormula(text) ? QStringLiteral("'") + text : text;
    const bool quote =
        safe.contains(u',') || safe.contains(u'"') || safe.contains(u'\n') || safe.contains(u'\r');
    if (!quote) {
        return safe;
    }
    QString quoted = safe;
    // Inner quotes are doubled before the outer pair is added; the other way round the outer pair
    // would be doubled as well.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The numbers bypass StationLogField: a negative mean starts with a minus sign and would get an
// apostrophe, which OptionalNumber could not read back.
QString StationLogLine(const StationEvent& event) {
    const QStringList fields{
        TimeText(event.time),
        StationLogField(event.kind),
        StationLogField(event.station),
        StationLogField(event.operatorName),
        StationLogField(event.serial),
        StationLogField(event.port),
        event.address ? QString::number(*event.address) : QString(),
        StationLogField(event.verdict),
        StationLogField(event.failed.join(u';')),
        Number(event.pm25Mean, 1),
        Number(event.pm10Mean, 1),
        Number(event.replyRate, 3),
        StationLogField(event.plan),
        StationLogField(event.planSha256),
    };
    return fields.join(u',');
}

// Walks the text once, with quoted telling whether commas and line ends are data or separators.
// The line a,"b,""c""" gives two fields, a and b,"c": the comma inside the quotes is kept and each
// doubled quote becomes one. An unclosed quote takes the rest of the text into its field. A blank
// line between records gives a record of one empty field, which read() then rejects.
QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // Marks a field that has begun even if it is still empty, so that a text ending in "" without
    // a line end still yields its record.
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
            fieldStarted = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF is one line end; without the skip, the LF would add a record of one empty
            // field.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The last record may lack its line end. After a line end both conditions are false, so
    // nothing extra is added.
    if (fieldStarted || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

QString StationLog::defaultDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("VT28C71 station"));
}

StationLog::StationLog(const QString& directory) : m_directory(directory) {}

QString StationLog::path() const {
    return QDir(m_directory).filePath(QStringLiteral("station-log.csv"));
}

std::optional<QString> StationLog::open() {
    if (!QDir().mkpath(m_directory)) {
        return QStringLiteral("cannot make the folder %1").arg(m_directory);
    }
    m_file.setFileName(path());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return QStringLiteral("cannot write %1: %2").arg(path(), m_file.errorString());
    }
    // The header goes only into an empty file, so reopening an existing log adds no second one.
    if (m_file.size() == 0) {
        const QByteArray header = QByteArray(StationLogHeader) + '\n';
        if (m_file.write(header) != header.size() || !m_file.flush()) {
            // The message is built before close(), which can reset the error text. Closing makes
            // isOpen() false, so the next append() tries the whole opening again.
            const QString problem = QStringLiteral("cannot write %1: %2").arg(path(), m_file.errorString());
            m_file.close();
            return problem;
        }
    }
    return std::nullopt;
}

// Opens the log on first use, so calling open() beforehand is optional; doing so reports a problem
// earlier.
std::optional<QString> StationLog::append(const StationEvent& event) {
    if (!m_file.isOpen()) {
        if (const std::optional<QString> problem = open()) {
            return problem;
        }
    }
    const QByteArray line = (StationLogLine(event) + u'\n').toUtf8();
    // The line is already UTF-8, so both sizes count bytes. write() may only fill a buffer, and a
    // full disk can show up first in flush(), so both are checked.
    if (m_file.write(line) != line.size() || !m_file.flush()) {
        return QStringLiteral("cannot write %1: %2").arg(path(), m_file.errorString());
    }
    return std::nullopt;
}

// Adds to events without clearing it; when a record is rejected, the events before it have already
// been added. It reads through a QFile of its own, so the log may be open for appending meanwhile.
std::optional<QString> StationLog::read(QList<StationEvent>& events) const {
    QFile file(path());
    // Nothing yet, or a device (the log sent to /dev/null, say): nothing to remember, and a device
    // such as /dev/zero would never end.
    if (!QFileInfo(file).isFile()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read %1: %2").arg(path(), file.errorString());
    }
    const QList<QStringList> records = ParseCsv(QString::fromUtf8(file.readAll()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        // Only a first record that matches the header exactly is skipped; a log without one is
        // read from its first record.
        if (i == 0 && records.at(0).join(u',') == QLatin1String(StationLogHeader)) {
            continue;
        }
        if (records.at(i).size() != ColumnCount) {
            // The number counts records from 1, header included. It can differ from the line
            // number in an editor, because a quoted field may hold line ends.
            return QStringLiteral("%1: record %2 has %3 fields, not %4; mend or move the file")
                .arg(path())
                .arg(i + 1)
                .arg(records.at(i).size())
                .arg(ColumnCount);
        }
        events.append(EventOf(records.at(i)));
    }
    return std::nullopt;
}

// An assign event for address 5 with no failure adds 5; one for 7 whose failed list holds
// not-taken adds nothing, nor does a test event. Repeated addresses collapse in the set.
std::set<int> GivenAddresses(const QList<StationEvent>& events) {
    std::set<int> given;
    for (const StationEvent& event : events) {
        if (event.kind == QLatin1String("assign") && event.address &&
            !event.failed.contains(QLatin1String(NotTakenCriterion))) {
            given.insert(*event.address);
        }
    }
    return given;
}

// The event is dated by the end of the test. The verdict and the failed criteria are stored as
// passed in, not derived from the tally here.
StationEvent TestEvent(const record::UnitTest& unit, const QString& verdict, const QStringList& failed,
                       const TestContext& context) {
    StationEvent event;
    event.time = unit.ended;
    event.kind = QStringLiteral("test");
    event.station = context.station;
    event.operatorName = context.operatorName;
    event.serial = unit.serial;
    event.port = unit.port;
    event.address = unit.address;
    event.verdict = verdict;
    event.failed = failed;
    event.pm25Mean = unit.tally.pm25Mean();
    event.pm10Mean = unit.tally.pm10Mean();
    event.replyRate = unit.tally.replyRatePercent();
    event.plan = context.plan;
    event.planSha256 = context.planSha256;
    return event;
}

} // namespace master
