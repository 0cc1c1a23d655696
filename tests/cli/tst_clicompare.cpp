// vt28c71 compare as a whole program: its metrics against NumPy's on generated data with a known
// slope, offset and noise per unit, its exit status, the HTML report, a reference in the wrong
// unit, a unit as the reference, and every kind of bad input with what the program says of it.

#include <cmath>
#include <functional>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/cli/clirunner.h"

using testsupport::CliRun;

namespace {

// Ten columns. RecordText() fills them in this order, and the message "the column line has 10"
// expected in badInput_data() depends on their number.
const QString Columns = QStringLiteral("time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n");

// Writes the same instant with the local time of the given offset: Start at 480 minutes is
// 2026-06-01T08:00:00.000+08:00. Qt takes the offset in seconds, hence the factor 60.
QString Iso(qint64 utcMs, int offsetMinutes) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offsetMinutes * 60)
        .toString(Qt::ISODateWithMs);
}

// 2026-06-01 00:00 UTC
constexpr qint64 Start = 1780272000000LL;

// A unit's readings: value(t in s from the start) every spacingS for count polls.
struct UnitSpec {
    int address;
    // Takes seconds from Start and gives PM2.5 in ug/m3; RecordText() derives PM10 from it.
    std::function<double(double)> value;
    int count;
    // In seconds. At 10 s, 360 polls make an hour, which is why several counts below are multiples
    // of 360.
    int spacingS = 10;
};

// Replaces whatever the path held. It returns nothing because QVERIFY leaves the function with a
// bare return. Without text mode the line ends stay single newlines.
void WriteFile(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// A record file of one port with several units polled in turn.
QString RecordText(const QString& port, int offsetMinutes, const QList<UnitSpec>& units) {
    QString text = QStringLiteral("# VT28C71-DS record\n# program: vt28c71 0.2.0\n# port: %1\n# line: 9600 8N1\n"
                                  "# started: %2\n")
                       .arg(port, Iso(Start, offsetMinutes)) +
                   Columns;
    // The longest unit decides the number of rounds; a unit with fewer polls drops out early in
    // the loop below.
    int most = 0;
    for (const UnitSpec& unit : units)
        most = std::max(most, unit.count);
    // Rounds outside, units inside: the rows alternate between the addresses as on a polled bus,
    // and with equal spacing the times do not go backwards.
    for (int i = 0; i < most; ++i) {
        for (const UnitSpec& unit : units) {
            if (i >= unit.count)
                continue;
            const double s = double(i) * unit.spacingS;
            const double v = unit.value(s);
            // Readings are rounded to one decimal, so what the program recovers from them is close
            // to value() but not equal. PM10 is formed before rounding: 12.34 gives 12.3 and 18.5.
            // The request and reply fields are the same text in each row and follow neither
            // address nor reading.
            text += QStringLiteral("%1,%2,%3,%4,%5,ok,20.0,,01 03 00 00 00 02 C4 0B,01 03 04 00 7B 01 C8 8A 2C\n")
                        .arg(Iso(Start + qint64(s * 1000), offsetMinutes))
                        .arg(s, 0, 'f', 3)
                        .arg(unit.address)
                        .arg(v, 0, 'f', 1)
                        .arg(v * 1.5, 0, 'f', 1);
        }
    }
    return text;
}

// A reference at one line a minute: time,pm2_5 with the offset in each time.
QString ReferenceText(int minutes, const std::function<double(double)>& value, double scale = 1) {
    // The time is the start of the minute, the value is taken at its middle: line m = 2 says 01:02
    // at +01:00 and holds value(150). It is compared with the mean of the polls in that minute,
    // six of them at 10 s. A scale of 0.001 turns ug into mg.
    QString text = QStringLiteral("time,pm2_5\n");
    for (int m = 0; m < minutes; ++m)
        text += QStringLiteral("%1,%2\n").arg(Iso(Start + m * 60'000LL, 60)).arg(value(m * 60.0 + 30) * scale, 0, 'f', 4);
    return text;
}

// Two slow waves around 20 that stay between 5 and 35. Their periods are about 6.3 h and 73 min,
// so even within three hours the hourly means differ enough to fit a line through them.
double Air(double s) { return 20 + 10 * std::sin(s / 3600.0) + 5 * std::sin(s / 700.0); }

// Gives the first Python that can import NumPy, or an empty string. The one on the PATH may belong
// to a virtual environment without it, so the system's own is tried next.
QString PythonWithNumpy() {
    for (const QString& python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import numpy")});
        // waitForFinished() is also false when the program could not be started, so a missing
        // Python just leads on to the next candidate.
        if (probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// Does not fail the test itself: output that is not JSON is logged together with the program's
// messages and gives an empty object, on which the caller's checks then fail.
QJsonObject Json(const CliRun& run) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    if (document.isNull())
        qWarning() << "not JSON:" << error.errorString() << run.out.left(400) << run.err;
    return document.object();
}

// The entry of averages with this name, such as "1 h", or an empty object. Unit() searches what
// this gives, so a missing interval shows up as a missing unit.
QJsonObject Interval(const QJsonObject& root, const QString& name) {
    for (const QJsonValue& value : root[QStringLiteral("averages")].toArray()) {
        if (value[QStringLiteral("interval")].toString() == name)
            return value.toObject();
    }
    return {};
}

// A label is the port's short name and the address, such as ttyUSB1:7. On the empty object for an
// unknown label a number reads as 0, which the slope checks do not accept; unitAsReference() uses
// the same object to show that a unit is absent.
QJsonObject Unit(const QJsonObject& interval, const QString& label) {
    for (const QJsonValue& value : interval[QStringLiteral("units")].toArray()) {
        if (value[QStringLiteral("unit")].toString() == label)
            return value.toObject();
    }
    return {};
}

} // namespace

// Each test puts its input into the shared folder m_dir and runs the program on it, without a port
// or a module. File names are kept apart by test because the folder outlives them. Three exit
// statuses are told apart: 0 when the targets are met, 5 for a miss or for too little data or no
// targets, and 1 for refused input.
class CliCompare : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void metricsAgreeWithNumpy();
    void exitStatus_data();
    void exitStatus();
    void badInput_data();
    void badInput();
    void htmlIsSelfContainedAndEscaped();
    void referenceInMilligrams();
    void unitAsReference();
    void pm10NeedsTargets();
    void commandLineAsTheOthers();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// A separate script makes the records, the reference and its own results with NumPy; the program
// then runs on the same files and is compared with it value by value.
void CliCompare::metricsAgreeWithNumpy() {
    const QString python = PythonWithNumpy();
    // Without NumPy there is nothing to compare with, so the test is skipped and not failed.
    if (python.isEmpty())
        QSKIP("python3 cannot import numpy: install python3-numpy (scripts/install-deps does)");
    const QString folder = path(QStringLiteral("numpy"));
    QVERIFY(QDir().mkpath(folder));
    QProcess oracle;
    oracle.setProcessChannelMode(QProcess::ForwardedChannels);
    // The script leaves its files in the folder and its results in expected.json. Its output is
    // forwarded, so a failure in it can be read in the test's log.
    oracle.start(python, {QStringLiteral(VT_COMPARE_ORACLE), folder});
    QVERIFY(oracle.waitForFinished(120000));
    QCOMPARE(oracle.exitCode(), 0);
    QFile expectedFile(folder + QStringLiteral("/expected.json"));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    // A file that does not parse gives an empty object; the loop below then does nothing and the
    // count at its end fails.
    const QJsonObject expected = QJsonDocument::fromJson(expectedFile.readAll()).object();

    // Two ports in files at +08:00 and -05:00; the reference day first, ';' and ',' decimals, no offset.
    const CliRun run = testsupport::RunCli({QStringLiteral("compare"), folder + QStringLiteral("/ttyUSB0.csv"),
                                            folder + QStringLiteral("/ttyUSB1.csv"), QStringLiteral("--reference"),
                                            folder + QStringLiteral("/reference.csv"), QStringLiteral("--time-zone"),
                                            QStringLiteral("+01:00"), QStringLiteral("--average"), QStringLiteral("1min"),
                                            QStringLiteral("--format"), QStringLiteral("json")});
    QVERIFY2(run.finished, run.err.constData());
    // ttyUSB1:7 reads 1.3 × the air + 4: its error misses.
    QCOMPARE(run.exitCode, 5);
    const QJsonObject root = Json(run);
    int compared = 0;
    // The expected file leads: each interval and unit it names is looked up in the program's
    // output.
    for (auto interval = expected.begin(); interval != expected.end(); ++interval) {
        const QJsonObject ours = Interval(root, interval.key());
        QVERIFY2(!ours.isEmpty(), qPrintable(interval.key()));
        const QJsonObject theirs = interval.value().toObject();
        const QJsonObject units = theirs[QStringLiteral("units")].toObject();
        for (auto unit = units.begin(); unit != units.end(); ++unit) {
            const QJsonObject mine = Unit(ours, unit.key());
            const QJsonObject numpy = unit.value().toObject();
            // Counts are whole numbers and must agree exactly. If the times were paired
            // differently, the metrics would be taken from different data.
            QCOMPARE(mine[QStringLiteral("pairs")].toInt(), numpy[QStringLiteral("pairs")].toInt());
            for (const char* metric : {"slope", "intercept", "r2", "rmse", "nrmse", "bias"}) {
                const QString name = QLatin1String(metric);
                // A metric left out on NumPy's side has to be an explicit null in the program's
                // JSON. A key that is absent there reads as undefined, for which isNull() is
                // false, and fails.
                if (!numpy.contains(name)) {
                    QVERIFY2(mine[name].isNull(), qPrintable(interval.key() + u' ' + unit.key() + u' ' + name));
                    continue;
                }
                const double a = mine[name].toDouble(), b = numpy[name].toDouble();
                // Relative for large values, absolute below 1: a metric of 1000 may differ by
                // 1e-6, one of 0.002 by 1e-9. Without that floor an intercept or bias near 0 would
                // demand more digits than sums of doubles can give. The message prints 17 digits,
                // enough to tell two doubles apart.
                QVERIFY2(std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)),
                         qPrintable(QStringLiteral("%1 %2 %3: %4 against NumPy's %5")
                                        .arg(interval.key(), unit.key(), name)
                                        .arg(a, 0, 'g', 17)
                                        .arg(b, 0, 'g', 17)));
                ++compared;
            }
        }
        const QJsonObject precision = ours[QStringLiteral("precision")].toObject();
        const QJsonObject numpyPrecision = theirs[QStringLiteral("precision")].toObject();
        QCOMPARE(precision[QStringLiteral("intervals")].toInt(), numpyPrecision[QStringLiteral("intervals")].toInt());
        // With a null sd there is no spread between the units to compare, so cv is passed over as
        // well.
        if (!precision[QStringLiteral("sd")].isNull()) {
            for (const char* metric : {"sd", "cv"}) {
                const QString name = QLatin1String(metric);
                // Purely relative here, without the floor used above: an sd of 2 may differ by
                // 2e-9.
                QVERIFY(std::abs(precision[name].toDouble() - numpyPrecision[name].toDouble()) <=
                        1e-9 * numpyPrecision[name].toDouble());
                ++compared;
            }
        }
    }
    // Guards against loops that ran over nothing. Within an interval a unit gives up to six
    // comparisons and the precision up to two.
    QVERIFY(compared >= 40);
    // The generator's gains come back from the hourly fits.
    const QJsonObject hourly = Interval(root, QStringLiteral("1 h"));
    // The data carry noise, so a gain of 1.10 is accepted from 1.08 to 1.12; the two units after
    // it have the same margin.
    QVERIFY(std::abs(Unit(hourly, QStringLiteral("ttyUSB0:1"))[QStringLiteral("slope")].toDouble() - 1.10) < 0.02);
    QVERIFY(std::abs(Unit(hourly, QStringLiteral("ttyUSB0:2"))[QStringLiteral("slope")].toDouble() - 0.85) < 0.02);
    QVERIFY(std::abs(Unit(hourly, QStringLiteral("ttyUSB1:7"))[QStringLiteral("slope")].toDouble() - 1.30) < 0.02);
    // The exit status alone does not say which unit missed, nor in what.
    QCOMPARE(Unit(hourly, QStringLiteral("ttyUSB1:7"))[QStringLiteral("verdicts")][QStringLiteral("error")].toString(),
             QStringLiteral("miss"));
}

void CliCompare::exitStatus_data() {
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("average");
    QTest::addColumn<int>("exitCode");
    // A part of the report that has to appear besides the status; it tells apart the rows that end
    // in 5.
    QTest::addColumn<QString>("shown");
    // Three hours of 10-s polls against a minute reference.
    QTest::newRow("all pass at 1 h") << 1.05 << 1.0 << "1h" << 0 << "result: PASS";
    // A gain without an offset, so that the slope is what is wrong.
    QTest::newRow("slope misses") << 1.5 << 0.0 << "1h" << 5 << "MISS";
    // The fit gives 7.99 and not 8, as the readings are rounded to a tenth and the reference is
    // taken at the middle of the minute. A change to Air(), RecordText() or ReferenceText() can
    // move this digit.
    QTest::newRow("intercept misses") << 1.0 << 8.0 << "1h" << 5 << "7.99 MISS";
    // The last poll is 1079 × 10 s = 2 h 59 min 50 s after the start and the last reference line
    // is at minute 179. 75 % of 24 h would be 18 h, so no daily mean can be formed.
    QTest::newRow("24 h: too few means") << 1.0 << 0.0 << "24h" << 5 << "the unit and the reference overlap for 2 h 59 min, less than 75 % of 24 h";
}

void CliCompare::exitStatus() {
    QFETCH(double, gain);
    QFETCH(double, offset);
    QFETCH(QString, average);
    QFETCH(int, exitCode);
    QFETCH(QString, shown);
    // Each row gets a record file of its own, named after its tag with the blanks replaced:
    // exit-slope_misses.csv.
    const QString records = path(QStringLiteral("exit-%1.csv").arg(QTest::currentDataTag()).replace(u' ', u'_'));
    const auto unit = [gain, offset](double s) { return gain * Air(s) + offset; };
    // 3 × 360 polls of 10 s are three hours. The second unit reads 0.5 more than the first, so the
    // spread between units is not zero.
    WriteFile(records, RecordText(QStringLiteral("COM1 = /dev/ttyUSB0"), 0,
                                  {{1, unit, 3 * 360}, {2, [unit](double s) { return unit(s) + 0.5; }, 3 * 360}}));
    WriteFile(path(QStringLiteral("exit-ref.csv")), ReferenceText(180, Air));
    const CliRun run = testsupport::RunCli({QStringLiteral("compare"), records, QStringLiteral("--reference"),
                                            path(QStringLiteral("exit-ref.csv")), QStringLiteral("--average"), average});
    QVERIFY(run.finished);
    // Checked before the status, so that a failure prints the whole report and not just two
    // numbers.
    QVERIFY2(run.out.contains(shown.toUtf8()), run.out.constData());
    QCOMPARE(run.exitCode, exitCode);
}

// Each row spoils one thing and leaves the rest good: for an empty text badInput() writes a good
// file, so rows with options alone can fail through nothing but the option.
void CliCompare::badInput_data() {
    QTest::addColumn<QString>("record");    // the record file's text; empty: a good one
    QTest::addColumn<QString>("reference"); // the reference's text; empty: a good one
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("said");

    const QString head = QStringLiteral("# VT28C71-DS record\n# port: COM1 = /dev/ttyUSB0\n") + Columns;
    const QString good = QStringLiteral("2026-06-01T08:00:00.000+08:00,0.000,1,12.0,20.0,ok,20.0,,01,02\n");
    QTest::newRow("record: a time without offset")
        << head + good + QStringLiteral("2026-06-01T08:00:10.000,10.000,1,12.0,20.0,ok,20.0,,01,02\n") << QString()
        << QStringList() << "line 5: the time '2026-06-01T08:00:10.000' is no ISO 8601 time with its UTC offset";
    QTest::newRow("record: a field short") << head + QStringLiteral("2026-06-01T08:00:00.000+08:00,0.000,1,12.0,ok\n")
                                           << QString() << QStringList() << "line 4: 5 fields where the column line has 10";
    QTest::newRow("record: a reading that is no number")
        << head + QStringLiteral("2026-06-01T08:00:00.000+08:00,0.000,1,1x,20.0,ok,20.0,,01,02\n") << QString()
        << QStringList() << "line 4: pm2_5 '1x' is no number";
    // The quote before warm-up is not closed, so the commas after it belong to the field and the
    // row has no proper end.
    QTest::newRow("record: an open quote")
        << head + QStringLiteral("2026-06-01T08:00:00.000+08:00,0.000,1,12.0,20.0,ok,20.0,\"warm-up,01,02\n") << QString()
        << QStringList() << "line 4: a quoted field is not closed";
    QTest::newRow("record: not a record") << QStringLiteral("a,b,c\n1,2,3\n") << QString() << QStringList()
                                          << "line 1: 'a,b,c' is no record column line";
    QTest::newRow("reference: a value that is no number")
        << QString() << QStringLiteral("time,pm2_5\n2026-06-01T01:00:00+01:00,12.5\n2026-06-01T01:01:00+01:00,high\n")
        << QStringList() << "line 3: the value 'high' in column pm2_5 is no number";
    QTest::newRow("reference: a time out of form")
        << QString() << QStringLiteral("time,pm2_5\n2026-06-01T01:00:00+01:00,12.5\n2026-06-01T25:01:00+01:00,12\n")
        << QStringList() << "line 3: the time '2026-06-01T25:01:00+01:00' is not in the file's form";
    // A time without an offset is refused, and not quietly taken as UTC or as the machine's own
    // time.
    QTest::newRow("reference: no offset, no zone")
        << QString() << QStringLiteral("time,pm2_5\n2026-06-01 01:00,12.5\n2026-06-01 01:01,12\n") << QStringList()
        << "line 2: the time '2026-06-01 01:00' carries no UTC offset; give --time-zone";
    // Runs with the good reference, whose two columns are the ones listed in the message.
    QTest::newRow("reference: no such column")
        << QString() << QString() << QStringList{QStringLiteral("--value-column"), QStringLiteral("pm1")}
        << "--value-column 'pm1': the reference has no such column (its columns: time, pm2_5)";
    // A number is taken as a position counted from 1, not as a name.
    QTest::newRow("reference: column out of range")
        << QString() << QString() << QStringList{QStringLiteral("--value-column"), QStringLiteral("9")}
        << "--value-column 9: the reference has columns 1 to 2";
    QTest::newRow("usage: no reference") << QString() << QString() << QStringList{QStringLiteral("--no-reference")}
                                         << "unknown option '--no-reference'";
    QTest::newRow("usage: a time zone unknown")
        << QString() << QString() << QStringList{QStringLiteral("--time-zone"), QStringLiteral("Mars/Olympus")}
        << "--time-zone needs a UTC offset";
    // badInput() passes --reference in each run, so adding the address makes it both.
    QTest::newRow("usage: both references")
        << QString() << QString() << QStringList{QStringLiteral("--reference-address"), QStringLiteral("1")}
        << "give either --reference FILE or --reference-address A";
    QTest::newRow("usage: average") << QString() << QString()
                                    << QStringList{QStringLiteral("--average"), QStringLiteral("2h")}
                                    << "--average needs 24h, 1h or 1min, not '2h'";
    QTest::newRow("usage: an option of the line") << QString() << QString()
                                                  << QStringList{QStringLiteral("-p"), QStringLiteral("COM1")}
                                                  << "-p is no option of compare; see 'vt28c71 compare --help'";
    // badInput() writes the text "old report" to a file and passes its path, so the output already
    // exists.
    QTest::newRow("output: a file that exists") << QString() << QString()
                                                << QStringList{QStringLiteral("-o"), QStringLiteral("@old report")}
                                                << "the file exists; name a new file with -o, or add --force";
    // Becomes the path of the record itself: writing there would destroy the data being judged.
    QTest::newRow("output: over the record") << QString() << QString()
                                             << QStringList{QStringLiteral("--output"), QStringLiteral("@record")}
                                             << "is an input of the comparison";
    QTest::newRow("targets: not JSON") << QString() << QString()
                                       << QStringList{QStringLiteral("--targets"), QStringLiteral("@{not json")}
                                       << "no JSON at byte";
    // A misspelt metric has to be refused; passed over, it would leave the slope without the
    // intended target and no word about it.
    QTest::newRow("targets: unknown metric")
        << QString() << QString() << QStringList{QStringLiteral("--targets"), QStringLiteral("@{\"pm2_5\": {\"slpoe\": [0.9, 1.1]}}")}
        << "pm2_5: unknown metric 'slpoe'";
    // No @ in front, so the path goes to the program as it stands.
    QTest::newRow("targets: no file") << QString() << QString()
                                      << QStringList{QStringLiteral("--targets"), QStringLiteral("/nonexistent/t.json")}
                                      << "/nonexistent/t.json";
}

// Builds the two files and the options of a row and runs the program, which has to say what is
// wrong without printing any part of a report.
void CliCompare::badInput() {
    QFETCH(QString, record);
    QFETCH(QString, reference);
    QFETCH(QStringList, options);
    QFETCH(QString, said);
    const QString recordPath = path(QStringLiteral("bad-record.csv"));
    const QString referencePath = path(QStringLiteral("bad-reference.csv"));
    // The good record is written at +08:00 and the good reference at +01:00, and both begin at the
    // same instant. 400 polls are about 67 minutes and cover the reference's 60.
    WriteFile(recordPath, record.isEmpty() ? RecordText(QStringLiteral("COM1 = /dev/ttyUSB0"), 480,
                                                        {{1, Air, 400}})
                                           : record);
    WriteFile(referencePath, reference.isEmpty() ? ReferenceText(60, Air) : reference);
    for (QString& option : options) {
        // Has to come before the test for a leading @, which would otherwise write a file with the
        // text "record".
        if (option == QLatin1String("@record")) {
            option = recordPath;
        } else if (option.startsWith(u'@')) { // a file with this text
            WriteFile(path(QStringLiteral("targets.json")), option.mid(1));
            option = path(QStringLiteral("targets.json"));
        }
    }
    const CliRun run = testsupport::RunCli(QStringList{QStringLiteral("compare"), recordPath, QStringLiteral("--reference"),
                                                       referencePath} +
                                           options);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // One newline: the message is a single line, with no usage text or second complaint behind it.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(QFile(recordPath).size() > 0); // what was there is still there
}

// Gives the program names full of markup, one in the record's port line and one as a file name,
// and then searches the finished report as plain text.
void CliCompare::htmlIsSelfContainedAndEscaped() {
    const QString records = path(QStringLiteral("html.csv"));
    // A port's name and a file's name are outside text: they must not become markup.
    WriteFile(records, RecordText(QStringLiteral("COM1 = /dev/<script>alert(1)</script>"), 0,
                                  {{1, Air, 360}, {3, [](double s) { return 1.1 * Air(s); }, 360}}));
    WriteFile(path(QStringLiteral("html-ref&<b>.csv")), ReferenceText(60, Air));
    const QString out = path(QStringLiteral("report.html"));
    const CliRun run = testsupport::RunCli({QStringLiteral("compare"), records, QStringLiteral("--reference"),
                                            path(QStringLiteral("html-ref&<b>.csv")), QStringLiteral("--average"),
                                            QStringLiteral("1min"), QStringLiteral("--format"), QStringLiteral("html"),
                                            QStringLiteral("--output"), out});
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    QVERIFY(run.out.isEmpty());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    // Covers the injected script and also any script of the report's own.
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(!html.contains(QStringLiteral("&<b>.csv")));
    // The names have to stay readable: escaped, not dropped.
    QVERIFY(html.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    QVERIFY(html.contains(QStringLiteral("html-ref&amp;&lt;b&gt;.csv")));
    // Nothing fetched from elsewhere: the only address is SVG's namespace name.
    QCOMPARE(html.count(QStringLiteral("http")), html.count(QStringLiteral("xmlns=\"http://www.w3.org/2000/svg\"")));
    QVERIFY(!html.contains(QStringLiteral("src=")));
    // Two scatters and the time series, the fitted and the 1:1 lines, pass marks.
    QCOMPARE(html.count(QStringLiteral("<svg ")), 3);
    // One scatter per unit with one fitted line in it; the time series has none.
    QCOMPARE(html.count(QStringLiteral("class=\"fit\"")), 2);
    QCOMPARE(html.count(QStringLiteral("class=\"one\"")), 2);
    QVERIFY(html.contains(QStringLiteral("PASS")));
    QVERIFY(html.contains(QStringLiteral("✓")));
}

// Runs the same two files twice, first without and then with the reference's unit, so the option
// is the one difference between a miss and a pass.
void CliCompare::referenceInMilligrams() {
    const QString records = path(QStringLiteral("mg.csv"));
    WriteFile(records, RecordText(QStringLiteral("COM1 = /dev/ttyUSB0"), 0, {{1, Air, 3 * 360}}));
    // The same air in mg/m3: 20 ug/m3 becomes 0.0200. The four decimals keep steps of 0.1 ug/m3.
    WriteFile(path(QStringLiteral("mg-ref.csv")), ReferenceText(180, Air, 0.001));
    const QStringList base{QStringLiteral("compare"), records, QStringLiteral("--reference"), path(QStringLiteral("mg-ref.csv")),
                           QStringLiteral("--average"), QStringLiteral("1h")};
    // Without --unit the values are taken as ug/m3, so the slope comes out near 1000 and misses.
    // The report has to name the likely cause.
    const CliRun wrong = testsupport::RunCli(base);
    QCOMPARE(wrong.exitCode, 5);
    QVERIFY2(wrong.out.contains("the units read about 1000 × the reference: the reference is likely in mg/m3"),
             wrong.out.constData());
    // The record holds a single unit, so this pass also shows that a missing spread between units
    // is not counted as a miss.
    const CliRun right = testsupport::RunCli(base + QStringList{QStringLiteral("--unit"), QStringLiteral("mg")});
    QCOMPARE(right.exitCode, 0);
    QVERIFY(!right.out.contains("likely"));
}

// Address 1 is on both ports, so the address alone does not name a unit. Of the three units
// ttyUSB0:1 becomes the reference, and ttyUSB0:2 and ttyUSB1:1 are judged against it.
void CliCompare::unitAsReference() {
    const auto unit = [](double s) { return 1.02 * Air(s) + 0.5; };
    WriteFile(path(QStringLiteral("bus0.csv")),
              RecordText(QStringLiteral("COM1 = /dev/ttyUSB0"), 0, {{1, Air, 3 * 360}, {2, unit, 3 * 360}}));
    WriteFile(path(QStringLiteral("bus1.csv")), RecordText(QStringLiteral("COM2 = /dev/ttyUSB1"), 0, {{1, unit, 3 * 360}}));
    const QStringList files{QStringLiteral("compare"), path(QStringLiteral("bus0.csv")), path(QStringLiteral("bus1.csv")),
                            QStringLiteral("--reference-address"), QStringLiteral("1"), QStringLiteral("--average"),
                            QStringLiteral("1h"), QStringLiteral("--format"), QStringLiteral("json")};
    const CliRun ambiguous = testsupport::RunCli(files);
    // An ambiguous reference is refused; the program does not settle for the first match.
    QCOMPARE(ambiguous.exitCode, 1);
    QVERIFY2(ambiguous.err.contains("address 1 is on several ports (ttyUSB0, ttyUSB1); give --reference-port"),
             ambiguous.err.constData());
    // The record's header says "COM1 = /dev/ttyUSB0". The port may be given by either side of that
    // or by the short name used in the labels.
    for (const QString& port : {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("ttyUSB0"), QStringLiteral("COM1")}) {
        const CliRun run = testsupport::RunCli(files + QStringList{QStringLiteral("--reference-port"), port});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QJsonObject hourly = Interval(Json(run), QStringLiteral("1 h"));
        QCOMPARE(hourly[QStringLiteral("units")].toArray().size(), 2); // the reference is no unit under test
        // Both units are polled at the same instants, so no difference in time comes in and the
        // margin can be as small as 0.001. What is left is the rounding to one decimal.
        QVERIFY(std::abs(Unit(hourly, QStringLiteral("ttyUSB1:1"))[QStringLiteral("slope")].toDouble() - 1.02) < 1e-3);
        // Unit() gives an empty object for a label it does not find: the reference is not judged
        // against itself.
        QCOMPARE(Unit(hourly, QStringLiteral("ttyUSB0:1")), QJsonObject());
    }
}

void CliCompare::pm10NeedsTargets() {
    const QString records = path(QStringLiteral("pm10.csv"));
    // The record's PM10 is 1.5 × its PM2.5: against a PM10 reference of 1.5 × the air it agrees.
    WriteFile(records, RecordText(QStringLiteral("COM1 = /dev/ttyUSB0"), 0, {{1, Air, 3 * 360}, {2, Air, 3 * 360}}));
    // The heading carries its unit and no --value-column is given, so --quantity pm10 has to be
    // enough to find the column.
    QString reference = QStringLiteral("time,PM10 [ug/m3]\n");
    // Like ReferenceText(), with the value from the middle of each minute, but at offset 0 and for
    // PM10.
    for (int m = 0; m < 180; ++m)
        reference += QStringLiteral("%1,%2\n").arg(Iso(Start + m * 60'000LL, 0)).arg(1.5 * Air(m * 60.0 + 30), 0, 'f', 4);
    WriteFile(path(QStringLiteral("pm10-ref.csv")), reference);
    const QStringList base{QStringLiteral("compare"), records, QStringLiteral("--reference"), path(QStringLiteral("pm10-ref.csv")),
                           QStringLiteral("--quantity"), QStringLiteral("pm10"), QStringLiteral("--average"), QStringLiteral("1h")};
    // Without targets the run ends in 5 and not 0: a result that was not judged must not look like
    // a pass.
    const CliRun without = testsupport::RunCli(base);
    QCOMPARE(without.exitCode, 5);
    QVERIFY2(without.out.contains("no targets for PM10: there is no public default; give them with --targets FILE"),
             without.out.constData());
    // Two blanks follow the number where the run with targets prints "pass".
    QVERIFY(without.out.contains("1.000  ")); // the slope is there, without a verdict
    // Uses both forms of a limit: a pair for the slope, and an object with min, max or both for
    // the others. Three hours give at most three hourly means, so min_pairs is lowered to 2.
    WriteFile(path(QStringLiteral("pm10.json")),
              QStringLiteral("{\"pm10\": {\"slope\": [0.9, 1.1], \"intercept\": {\"min\": -3, \"max\": 3}, "
                             "\"r2\": {\"min\": 0.9}, \"rmse\": {\"max\": 2}, \"sd\": {\"max\": 1}}, \"min_pairs\": 2}"));
    const CliRun with = testsupport::RunCli(base + QStringList{QStringLiteral("--targets"), path(QStringLiteral("pm10.json"))});
    QVERIFY2(with.exitCode == 0, with.out.constData());
    QVERIFY(with.out.contains("1.000 pass"));
    // Both units are given the same readings, so their spread is zero.
    QVERIFY(with.out.contains("SD 0.00 ug/m3"));
}

// compare is a command of the program like the others: the options every command takes before it,
// its help by either way, standard output by -, an existing file replaced only with --force.
void CliCompare::commandLineAsTheOthers() {
    const QString records = path(QStringLiteral("line.csv"));
    WriteFile(records, RecordText(QStringLiteral("COM1 = /dev/ttyUSB0"), 0, {{1, Air, 3 * 360}}));
    WriteFile(path(QStringLiteral("line-ref.csv")), ReferenceText(180, Air));
    const QStringList compare{QStringLiteral("compare"), records, QStringLiteral("--reference"),
                              path(QStringLiteral("line-ref.csv")), QStringLiteral("--average"), QStringLiteral("1h")};

    // -q stands before the command, where the options of the whole program go. It silences the
    // messages, not the report.
    const CliRun quiet = testsupport::RunCli(QStringList{QStringLiteral("-q")} + compare);
    QCOMPARE(quiet.exitCode, 0);
    QVERIFY(quiet.out.contains("result: PASS"));
    QVERIFY(quiet.err.isEmpty());
    const CliRun dash = testsupport::RunCli(compare + QStringList{QStringLiteral("-o"), QStringLiteral("-")});
    QCOMPARE(dash.exitCode, 0);
    // Byte for byte the same: "-" names the output that is also the default.
    QCOMPARE(dash.out, quiet.out);

    const CliRun help = testsupport::RunCli({QStringLiteral("help"), QStringLiteral("compare")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: vt28c71 compare RECORD..."));
    QCOMPARE(testsupport::RunCli({QStringLiteral("compare"), QStringLiteral("--help")}).out, help.out);
    const CliRun overview = testsupport::RunCli({QStringLiteral("--help")});
    // The newline and the two blanks tie the match to the list of commands, so another mention of
    // compare in the text does not count.
    QVERIFY(overview.out.contains("\n  compare      judge units"));

    const QString report = path(QStringLiteral("line-report.json"));
    // A text that is not JSON, so the checks below can tell the old content from a new report.
    WriteFile(report, QStringLiteral("kept"));
    const QStringList toReport = compare + QStringList{QStringLiteral("--format"), QStringLiteral("json"),
                                                       QStringLiteral("--output"), report};
    const CliRun refused = testsupport::RunCli(toReport);
    QCOMPARE(refused.exitCode, 1);
    QFile kept(report);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    // A QFile that is open cannot be opened again, and the same object reads the file once more
    // after --force.
    kept.close();
    const CliRun forced = testsupport::RunCli(toReport + QStringList{QStringLiteral("--force")});
    QVERIFY2(forced.exitCode == 0, forced.err.constData());
    QVERIFY(forced.out.isEmpty());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // "kept" is no JSON, so an object here means that the old content was replaced and not added
    // to.
    QVERIFY(QJsonDocument::fromJson(kept.readAll()).isObject());
}

// The program under test is a process of its own, so no window system is needed here.
QTEST_GUILESS_MAIN(CliCompare)
#include "tst_clicompare.moc"
