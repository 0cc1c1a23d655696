#pragma once

#include <optional>
#include <set>

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "record/testtally.h"

namespace master {

// The columns of the station log, its first line.
extern const char* const StationLogHeader;

// One line of the station log: a module addressed (kind "assign") or tested (kind "test").
struct StationEvent {
    QDateTime time;
    QString kind;
    QString station;
    QString operatorName;
    QString serial;
    QString port;
    std::optional<int> address;
    QString verdict;    // PASS, FAIL or ABORTED
    QStringList failed; // the criteria missed (or the step that failed), joined by ';'
    std::optional<double> pm25Mean;
    std::optional<double> pm10Mean;
    std::optional<double> replyRate;
    QString plan;
    QString planSha256;
};

// Who tested, by which plan: what every test line of a batch shares.
struct TestContext {
    QString station;
    QString operatorName;
    QString plan; // the plan file, or "built-in"
    QString planSha256;
};

// The test line of a unit: its verdict (PASS, FAIL or ABORTED) and what it failed, with the means
// and the reply rate of its test time.
StationEvent TestEvent(const record::UnitTest& unit, const QString& verdict, const QStringList& failed,
                       const TestContext& context);

// What an assign line's failed field says when the module kept its old address: that address was
// not given. Any other assign line gave its address (a failed read-back may still have moved it).
inline constexpr const char* NotTakenCriterion = "not-taken";

// A field as RFC 4180 quotes it, and made safe for a spreadsheet: text that starts like a formula
// (= + - @, or a tab or carriage return before one) gets a leading apostrophe, so that a serial
// number or an operator's name typed or scanned from outside can never run as a formula.
QString StationLogField(const QString& text);
// The event as one CSV line, without its line end.
QString StationLogLine(const StationEvent& event);
// The records of a CSV text as RFC 4180 reads them (quoted fields may hold commas, quotes and line
// ends); a last empty line is no record.
QList<QStringList> ParseCsv(const QString& text);

// The station log, `station-log.csv` in the station's folder: appended, one line per event, each
// line written and flushed as it happens, so that a crash or a full disk loses none of those before.
class StationLog {
public:
    // Documents/VT28C71 station, in the user's documents folder.
    static QString defaultDirectory();

    explicit StationLog(const QString& directory);

    QString path() const;
    // Makes the folder when needed and opens the log for appending, with its header if it is new;
    // the problem in words when it cannot.
    std::optional<QString> open();
    bool isOpen() const { return m_file.isOpen(); }
    // One line, flushed; the problem in words when it could not be written whole.
    std::optional<QString> append(const StationEvent& event);

    // The events the log holds (none when it does not exist yet or is no regular file), or the
    // problem in words.
    std::optional<QString> read(QList<StationEvent>& events) const;

private:
    QString m_directory;
    QFile m_file;
};

// The addresses the assign lines gave.
std::set<int> GivenAddresses(const QList<StationEvent>& events);

} // namespace master
