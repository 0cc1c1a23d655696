// The station log: fields from outside quoted as RFC 4180 says and kept from running as spreadsheet
// formulas, lines appended and read back, and the addresses the assign lines gave. Python's csv
// module reads the file as an independent peer.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "master/stationlog.h"

using master::StationEvent;

namespace {

// Checks the station log from three sides: single fields through StationLogField and ParseCsv, a
// whole file through Python's csv module, and reopened files through read() and GivenAddresses.
// Assign builds the events that the tests append, with the verdict FAIL exactly when failed
// criteria are given. The log's calls return std::nullopt on success and a problem text otherwise,
// so the tests compare with nullopt. Tests that touch the disk use a temporary folder of their
// own, and no state passes between slots.
StationEvent Assign(int address, const QStringList& failed = {}) {
    StationEvent event;
    // A fixed moment with milliseconds and an offset, so that the round trip through the file can
    // be compared exactly.
    event.time = QDateTime::fromString(QStringLiteral("2026-12-31T16:00:00.050+08:00"), Qt::ISODateWithMs);
    event.kind = QStringLiteral("assign");
    event.station = QStringLiteral("line 3");
    event.port = QStringLiteral("COM1");
    event.address = address;
    event.verdict = failed.isEmpty() ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    event.failed = failed;
    return event;
}

} // namespace

class TestStationLog : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreEscaped_data();
    void fieldsAreEscaped();
    void pythonReadsWhatWasWritten();
    void givenAddressesSurviveReopening();
    void damagedLogIsNamed();
    void unwritableFolderIsSaid();
};

void TestStationLog::fieldsAreEscaped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "SN-0001"
                           << "SN-0001";
    QTest::newRow("dash inside") << "SN-0001-A"
                                 << "SN-0001-A";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    // The inner quote is doubled and the whole field wrapped in quotes.
    QTest::newRow("quote") << "5\" unit"
                           << "\"5\"\" unit\"";
    QTest::newRow("newline") << "two\nlines"
                             << "\"two\nlines\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    // Guard and quoting combine: the apostrophe goes in front of the text, then the field is
    // wrapped and its quotes doubled. The apostrophe thus lies inside the quotes, where a reader
    // finds it as the first character.
    QTest::newRow("formula =") << "=HYPERLINK(\"x\")"
                               << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("formula +") << "+1"
                               << "'+1";
    // A minus sign is guarded at the front only; the dashes inside SN-0001-A are left alone.
    QTest::newRow("formula -") << "-2+3"
                               << "'-2+3";
    QTest::newRow("formula @") << "@SUM(A1)"
                               << "'@SUM(A1)";
    // The guard also covers a formula sign that stands behind a leading tab.
    QTest::newRow("tab before =") << "\t=1"
                                  << "'\t=1";
    QTest::newRow("formula with comma") << "=1,2"
                                        << "\"'=1,2\"";
    QTest::newRow("Chinese") << "张三"
                             << "张三";
    QTest::newRow("empty") << ""
                           << "";
}

void TestStationLog::fieldsAreEscaped() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(master::StationLogField(text), field);
    // Read back, the field is the guarded text: one field, nothing split off.
    const QList<QStringList> records = master::ParseCsv(field + QStringLiteral(",next\n"));
    QCOMPARE(records.size(), 1);
    // An unquoted comma in the text would give three fields here, and an unquoted newline a second
    // record.
    QCOMPARE(records.front().size(), 2);
    // The guard may have put an apostrophe in front, so only the end must match: '+1 ends with +1.
    QVERIFY(records.front().front().endsWith(text) || text.isEmpty());
}

void TestStationLog::pythonReadsWhatWasWritten() {
    QTemporaryDir dir;
    // Neither folder of this path exists yet, so open() has to make both.
    master::StationLog log(dir.filePath(QStringLiteral("a folder/made new")));
    QCOMPARE(log.open(), std::nullopt);
    StationEvent event = Assign(7);
    event.operatorName = QStringLiteral("=cmd|' /C calc'!A0");
    // Comma, quotes and newline in one field, which needs every quoting rule at once.
    event.serial = QStringLiteral("SN,\"1\"\nX");
    QCOMPARE(log.append(event), std::nullopt);
    QCOMPARE(log.append(Assign(8, {QStringLiteral("read-back")})), std::nullopt);

    QProcess python;
    // The path goes in as an argument, so its blanks need no quoting in the script. With
    // newline='' the csv module itself handles line ends, also those inside quoted fields.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', "
                                 "encoding='utf-8')))))"),
                  log.path()});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // The header and two events, although the newline in the serial spreads the first event over
    // two lines of text.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).toArray().size(), 14);
    QCOMPARE(rows.at(0).toArray().at(13).toString(), QStringLiteral("plan_sha256"));
    const QJsonArray first = rows.at(1).toArray();
    QCOMPARE(first.size(), 14);
    QCOMPARE(first.at(1).toString(), QStringLiteral("assign"));
    // The apostrophe is part of the stored text, so other readers see it too.
    QCOMPARE(first.at(3).toString(), QStringLiteral("'=cmd|' /C calc'!A0"));
    QCOMPARE(first.at(4).toString(), QStringLiteral("SN,\"1\"\nX"));
    QCOMPARE(first.at(6).toString(), QStringLiteral("7"));
    QCOMPARE(first.at(7).toString(), QStringLiteral("PASS"));
    QCOMPARE(rows.at(2).toArray().at(8).toString(), QStringLiteral("read-back"));
    // The time is the moment, whatever the zone it is written in.
    QCOMPARE(QDateTime::fromString(first.at(0).toString(), Qt::ISODateWithMs), event.time);
}

void TestStationLog::givenAddressesSurviveReopening() {
    QTemporaryDir dir;
    {
        // The scope ends this log before the next one opens, so what is read later must come from
        // the file.
        master::StationLog log(dir.path());
        QCOMPARE(log.open(), std::nullopt);
        QCOMPARE(log.append(Assign(10)), std::nullopt);
        // An address that was not taken does not count as given, so 11 is missing from the set
        // below. Address 12, which failed only its read-back, does count.
        QCOMPARE(log.append(Assign(11, {QLatin1String(master::NotTakenCriterion)})), std::nullopt);
        QCOMPARE(log.append(Assign(12, {QStringLiteral("read-back")})), std::nullopt);
        StationEvent test = Assign(13);
        // Only assign lines give an address, so 13 is left out despite its PASS.
        test.kind = QStringLiteral("test");
        QCOMPARE(log.append(test), std::nullopt);
    }
    master::StationLog again(dir.path());
    QCOMPARE(again.open(), std::nullopt);
    QCOMPARE(again.append(Assign(14)), std::nullopt);
    QList<StationEvent> events;
    QCOMPARE(again.read(events), std::nullopt);
    QCOMPARE(events.size(), 5);
    QCOMPARE(master::GivenAddresses(events), (std::set<int>{10, 12, 14}));
    QFile file(again.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count(master::StationLogHeader), 1); // the header once, not per opening
}

void TestStationLog::damagedLogIsNamed() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("station-log.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header counts as record 1, so this line is record 2; its three fields are the time, the
    // kind and "only four".
    file.write(QByteArray(master::StationLogHeader) + "\n2026-12-31T16:00:00.000+08:00,assign,only four\n");
    // Closing writes the buffered bytes out before read() opens the file.
    file.close();
    QList<StationEvent> events;
    const std::optional<QString> problem = master::StationLog(dir.path()).read(events);
    QVERIFY(problem);
    QVERIFY2(problem->contains(QStringLiteral("record 2 has 3 fields, not 14")), qPrintable(*problem));
}

void TestStationLog::unwritableFolderIsSaid() {
    QTemporaryDir dir;
    // A plain file stands where a folder is needed. This stops the folder being made for every
    // user, which permission bits would not do for root.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    master::StationLog log(dir.filePath(QStringLiteral("file/below")));
    const std::optional<QString> problem = log.open();
    QVERIFY(problem);
    QVERIFY2(problem->contains(QStringLiteral("cannot make the folder")), qPrintable(*problem));
    // Appending after a failed open must report a problem too, so that an event is not lost
    // silently.
    QVERIFY(log.append(Assign(1)));
}

QTEST_GUILESS_MAIN(TestStationLog)
#include "tst_stationlog.moc"
