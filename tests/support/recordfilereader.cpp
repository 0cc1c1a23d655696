/*
 * Turns the bytes of a record file into comments, column names and rows, stopping at the first
 * fault found. ReadRecordFile loads the bytes and ParseRecord sorts the lines, passing column and
 * data lines through SplitFields. Failures travel in the error text of the returned RecordFile, so
 * ok() has to be asked before the rows are used.
 */
#include "tests/support/recordfilereader.h"

#include <QFile>

namespace testsupport {

namespace {

// Splits one line into its fields; false when a quote is left open.
bool SplitFields(const QString& line, QStringList& fields) {
    fields.clear();
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // Tested before the closing quote, which would otherwise end the field at the first of
            // a pair: "a ""b""",c gives the fields a "b" and c.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here; an empty line gives one empty field.
    fields.append(field);
    return !quoted;
}

} // namespace

// A row past the end also gives an empty string; of columns with the same name, the first counts.
QString RecordFile::field(qsizetype row, const QString& column) const {
    const qsizetype at = columns.indexOf(column);
    return at < 0 || row >= rows.size() ? QString() : rows.at(row).value(at);
}

QString RecordFile::comment(const QString& name) const {
    const QString prefix = name + QStringLiteral(": ");
    for (const QString& line : comments) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size());
        }
    }
    return {};
}

RecordFile ParseRecord(const QByteArray& bytes) {
    RecordFile file;
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        // Set before the loop, whose condition then fails at once: a cut-off file yields no rows
        // at all.
        file.error = QStringLiteral("the last line has no line end");
    }
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // what follows the last line end: empty, or the cut-off line
    for (qsizetype n = 0; n < lines.size() && file.ok(); ++n) {
        const QString line = QString::fromUtf8(lines.at(n));
        if (line.contains(u'\r')) {
            file.error = QStringLiteral("line %1 has a carriage return").arg(n + 1);
        } else if (line.startsWith(u'#')) { // the header, and what happened during the run
            // Tested before the columns, so such lines may also stand between rows.
            file.comments.append(line.mid(line.startsWith(QLatin1String("# ")) ? 2 : 1));
        } else if (file.columns.isEmpty()) {
            SplitFields(line, file.columns);
        } else {
            QStringList fields;
            if (!SplitFields(line, fields)) {
                file.error = QStringLiteral("line %1 leaves a quote open").arg(n + 1);
            } else if (fields.size() != file.columns.size()) {
                file.error = QStringLiteral("line %1 has %2 fields, not %3")
                                 .arg(n + 1)
                                 .arg(fields.size())
                                 .arg(file.columns.size());
            } else {
                file.rows.append(fields);
            }
        }
    }
    // Empty input gets past the line end test and is caught here.
    if (file.ok() && file.columns.isEmpty()) {
        file.error = QStringLiteral("no column line");
    }
    return file;
}

RecordFile ReadRecordFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RecordFile none;
        none.error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return none;
    }
    return ParseRecord(file.readAll());
}

} // namespace testsupport
