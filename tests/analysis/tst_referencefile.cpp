// Reference files in the forms instruments and spreadsheets write them: separators, decimal marks,
// time forms, preambles, units and gaps, each read to the same first reading.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "analysis/referencefile.h"

// Writes short reference files into a temporary directory, reads them back with
// analysis::ReadReferenceFile and checks the column chosen, the number of readings and the time
// and value of the first one. The rows of forms_data feed forms, and they all describe the same
// first instant in different notations. The other slots cover results that do not fit that table:
// a unit given by option, a date that can be read two ways, and a local time that does not exist.
// The metatype lets the options travel as a column of the table.
Q_DECLARE_METATYPE(analysis::ReferenceOptions)

namespace {

// 2026-12-31T08:00:00Z
constexpr qint64 First = 1798704000000LL;

analysis::ReferenceOptions Options(const QString& zone = {}, const QString& format = {}) {
    analysis::ReferenceOptions options;
    options.timeZone = zone;
    // The name goes through NamedTimeFormat even when it is empty, which is what the rows without
    // a pattern pass.
    options.timeFormat = analysis::NamedTimeFormat(format);
    return options;
}

} // namespace

class TestReferenceFile : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so the tests can rely
    // on the directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void forms_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<analysis::ReferenceOptions>("options");
        QTest::addColumn<double>("firstValue"); // ug/m3, at First
        QTest::addColumn<int>("readings");
        QTest::addColumn<QString>("valueColumn");

        // 16:00 at +08:00 is 08:00 UTC, the instant in First; the offset in the text makes a zone
        // option unnecessary.
        QTest::newRow("the simulator's truth") << QByteArray("time,pm2_5,pm10\n2026-12-31T16:00:00.000+08:00,12.3,20.1\n"
                                                            "2026-12-31T16:01:00.000+08:00,12.5,20.4\n")
                                              << Options() << 12.3 << 2 << "pm2_5";
        QTest::newRow("tab, ISO with Z") << QByteArray("Timestamp\tPM10\tPM2.5\n2026-12-31T08:00:00Z\t30\t11\n"
                                                       "2026-12-31T08:01:00Z\t31\t12\n")
                                         << Options() << 11.0 << 2 << "PM2.5";
        // The comma is a decimal mark in the values and also in the column's name, so only ';' may
        // split the fields. 09:00 at +01:00 is First.
        QTest::newRow("';' and ',' decimals, day first, dotted")
            << QByteArray("Zeit;PM2,5 [µg/m³]\n31.12.2026 09:00:00;12,75\n31.12.2026 09:01:00;13,5\n")
            << Options("+01:00") << 12.75 << 2 << "PM2,5 [µg/m³]";
        // The column line is the fourth line, after a preamble and a blank one, and the unit line
        // below it must not count as a reading: three data lines give three readings.
        QTest::newRow("date and time in two columns, a preamble, a unit line")
            << QByteArray("Model: BAM\nSerial: 123\n\nDate,Time,ConcRT,PM2.5\n,,ug/m3,ug/m3\n"
                          "31/12/2026,08:00,1,14.0\n31/12/2026,08:01,1,15.0\n01/01/2027,08:01,1,15.0\n")
            << Options("UTC") << 14.0 << 3 << "PM2.5";
        // 31 cannot be a month, so 12/31/2026 settles the order for the file.
        QTest::newRow("month first, told by a day above 12")
            << QByteArray("time,pm25\n12/31/2026 08:00:00 +0000,9\n01/13/2027 08:00:00 +0000,9\n")
            << Options() << 9.0 << 2 << "pm25";
        // 1798704000 seconds times 1000 is First in milliseconds.
        QTest::newRow("Unix seconds") << QByteArray("t,PM2.5\n1798704000,7.5\n1798704060,7\n") << Options() << 7.5 << 2
                                      << "PM2.5";
        // The series is kept in ug/m3, so 0.012 mg/m3 must come out as 12.
        QTest::newRow("mg/m3 named in the column")
            << QByteArray("time,PM2.5 (mg/m3)\n2026-12-31 08:00:00Z,0.012\n2026-12-31 08:01:00Z,0.013\n")
            << Options() << 12.0 << 2 << "PM2.5 (mg/m3)";
        QTest::newRow("quoted fields, BOM, CRLF, '#' lines")
            << QByteArray("\xEF\xBB\xBF# exported\r\n\"time\";\"pm2.5\"\r\n\"2026-12-31 08:00\";\"10,5\"\r\n"
                          "# a comment\r\n\"2026-12-31 08:01\";\"11,5\"\r\n")
            << Options("UTC") << 10.5 << 2 << "pm2.5";
        // The twelve digits mean 2026-12-31 09:00 only through the pattern given, and 08:00 UTC
        // only through the zone.
        QTest::newRow("a pattern given") << QByteArray("when|value\n202612310900|5.25\n202612310901|6\n")
                                         << Options("+01:00", "yyyyMMddHHmm") << 5.25 << 2 << "value";
        // Berlin is one hour ahead of UTC in December, so 09:00 there is First.
        QTest::newRow("a zone by name, winter")
            << QByteArray("time,pm2_5\n2026-12-31 09:00:00,4\n2026-12-31 09:01:00,4\n") << Options("Europe/Berlin") << 4.0 << 2
            << "pm2_5";
        // Three of the five lines carry no number; they are left out of the series and not taken
        // as zero, which leaves two readings.
        QTest::newRow("gaps: empty, NaN, n/a")
            << QByteArray("time,pm2_5\n2026-12-31T08:00Z,3\n2026-12-31T08:01Z,\n2026-12-31T08:02Z,NaN\n"
                          "2026-12-31T08:03Z,n/a\n2026-12-31T08:04Z,4\n")
            << Options() << 3.0 << 2 << "pm2_5";
        QTest::newRow("a short line between the column line and the data")
            << QByteArray("time;n;pm2_5 [mg/m3]\nunits\n2026-12-31T08:00Z;1;0,002\n2026-12-31T08:01Z;1;0,003\n")
            << Options() << 2.0 << 2 << "pm2_5 [mg/m3]";
        // The later line comes first in the file, yet value 1 at 08:00 is expected at the front:
        // the series is in ascending time.
        QTest::newRow("newest first") << QByteArray("time,pm2_5\n2026-12-31T08:01Z,2\n2026-12-31T08:00Z,1\n") << Options()
                                      << 1.0 << 2 << "pm2_5";
    }
    void forms() {
        QFETCH(QByteArray, text);
        QFETCH(analysis::ReferenceOptions, options);
        QFETCH(double, firstValue);
        QFETCH(int, readings);
        QFETCH(QString, valueColumn);
        const QString path = write("ref.csv", text);
        const auto read = analysis::ReadReferenceFile(path, options);
        // QFAIL returns from the slot, so the std::get below is reached only when a file was read.
        if (const auto* error = std::get_if<analysis::ReferenceError>(&read))
            QFAIL(qPrintable(analysis::ReferenceErrorText(*error)));
        const analysis::ReferenceFile& ref = std::get<analysis::ReferenceFile>(read);
        QCOMPARE(ref.valueColumn, valueColumn);
        QCOMPARE(int(ref.series.size()), readings);
        QCOMPARE(ref.series.utcMs.front(), First);
        // A tolerance is needed because a value converted from mg/m3, such as 0.012 times 1000,
        // need not be exact in binary.
        QVERIFY(std::abs(ref.series.values.front() - firstValue) < 1e-9);
    }

    void unitOfAMilligramFileGiven() {
        const QString path = write("mg.csv", "time,conc\n2026-12-31T08:00Z,0.02\n2026-12-31T08:01Z,0.021\n");
        analysis::ReferenceOptions options;
        options.unit = analysis::ConcentrationUnit::Milligram;
        // Columns can be given by number, counted from 1: "2" is conc, whose name tells neither
        // the quantity nor the unit. The second value, 0.021 mg/m3, then reads as 21 ug/m3.
        options.valueColumn = QStringLiteral("2");
        const auto read = analysis::ReadReferenceFile(path, options);
        QVERIFY(std::holds_alternative<analysis::ReferenceFile>(read));
        QVERIFY(std::abs(std::get<analysis::ReferenceFile>(read).series.values[1] - 21.0) < 1e-9);
    }

    void ambiguousDatesAreSaid() {
        // No number in these dates is above 12, so nothing in the file tells day from month; month
        // first, the first line would be 2 January.
        const QString path = write("amb.csv", "time,pm2_5\n01/02/2026 08:00Z,1\n02/02/2026 08:00Z,1\n");
        const auto read = analysis::ReadReferenceFile(path, {});
        const analysis::ReferenceFile& ref = std::get<analysis::ReferenceFile>(read);
        QCOMPARE(ref.series.utcMs.front(), 1769932800000LL); // 1 February, read day first
        QVERIFY(ref.dayFirstGuessed);
    }

    void aSkippedHourIsNamed() {
        const QString path = write("gap.csv", "time,pm2_5\n2026-03-29 01:59,1\n2026-03-29 02:30,1\n");
        const auto read = analysis::ReadReferenceFile(path, Options("Europe/Berlin"));
        const auto& error = std::get<analysis::ReferenceError>(read);
        QCOMPARE(error.kind, analysis::ReferenceError::Kind::SkippedHour);
        QVERIFY(analysis::ReferenceErrorText(error).contains(
            QStringLiteral("line 3: the time '2026-03-29 02:30' does not exist in Europe/Berlin")));
    }

private:
    // The file's path, the text written into it.
    QString write(const char* name, const QByteArray& text) {
        const QString path = m_dir.filePath(QLatin1String(name));
        QFile file(path);
        // QVERIFY returns without a value and cannot be used in a function that returns a QString,
        // so a failure here ends the program. Each row of forms writes ref.csv again, so the old
        // text has to go.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(text);
        // The file is closed as it goes out of scope, so the text is on disk before the caller
        // reads the path.
        return path;
    }
    // Lives as long as the test object and removes the directory with its files at the end.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestReferenceFile)
#include "tst_referencefile.moc"
