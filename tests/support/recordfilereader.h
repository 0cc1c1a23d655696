#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// A record file read back the way a spreadsheet or a script would, written for the tests: the '#'
// lines, then the column line, then one RFC 4180 line per exchange (quoted fields, doubled quotes,
// LF line ends). Anything else is an error: a line whose fields do not match the columns, an
// unterminated quote, or a last line without its line end (a write cut short).
struct RecordFile {
    QStringList comments; // the '#' lines, without the '#' and the blank after it
    QStringList columns;
    QList<QStringList> rows;
    QString error; // empty when the whole file parsed

    bool ok() const { return error.isEmpty(); }
    // The field of a row by its column's name; empty when there is no such column.
    QString field(qsizetype row, const QString& column) const;
    // The value of a "# name: value" line; empty when there is none.
    QString comment(const QString& name) const;
};

RecordFile ParseRecord(const QByteArray& bytes);
RecordFile ReadRecordFile(const QString& path);

} // namespace testsupport
