// A record file read back as a past run: what the file holds comes into the run's statistics,
// checks (as the file recorded them) and history, its lines are found again through the index, and
// every kind of bad file is told apart with what could be read kept.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "record/pastrecord.h"

namespace {

const QByteArray Head = "# VT28C71-DS record\n# program: vt28c71 0.2.0\n"
                        "# port: COM1 = /dev/ttyUSB0\n# modules: 1-2\n"
                        "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n";

// Line n of a run polled each second from 16:00:00, alternating between modules 1 and 2.
QByteArray Line(int n, const QByteArray& result = "ok", const QByteArray& flags = "",
                const QByteArray& readings = "12.3,45.6") {
    // Even n is module 1 and odd n is module 2. Line(75), for example, is stamped 16:01:15.050
    // with 75.050 s elapsed and address 2. The time stays valid up to n = 3599, after which the
    // minute field would pass 59.
    const int address = 1 + n % 2;
    const QByteArray time = QStringLiteral("2026-12-31T16:%1:%2.050+08:00")
                                .arg(n / 60, 2, 10, QLatin1Char('0'))
                                .arg(n % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    // The readings parameter carries both columns with the comma between them. For a result other
    // than ok a bare comma takes its place, which keeps the field count at ten with both readings
    // and the reply empty.
    return time + "," + QByteArray::number(n) + ".050," + QByteArray::number(address) + "," +
           (result == "ok" ? readings : ",") + "," + result + ",21.6," + flags + ",0" +
           QByteArray::number(address) + " 03 00 00 00 02 C4 0B," + (result == "ok" ? "01 03 04" : "") + "\n";
}

QByteArray Lines(int from, int to) {
    QByteArray out;
    for (int n = from; n < to; ++n)
        out += Line(n);
    return out;
}

} // namespace

// Each test writes its own file through write(), opens it as a PastRecord and calls readOn() until
// it returns false; the totals are compared after that.
class TestPastRecord : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips the test functions if it fails, so none of them runs
    // without a folder to write to.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void runComesBackPerModule() {
        // Module 1: two ok lines, one flagged warm-up; module 2: an exception, and an ok reading
        // with PM2.5 above PM10 that the file did not flag, which stays unflagged.
        const QByteArray bytes = Head + Line(0, "ok", "warm-up") + Line(1, "exception-02") +
                                 "# 2026-12-31T16:00:01.500+08:00 note: filter changed\n" + Line(2) +
                                 Line(3, "ok", "", "50.0,40.0") + Line(4, "no-reply");
        record::PastRecord run(write(bytes));
        QVERIFY2(run.open(), qPrintable(run.error()));
        // False means that nothing is left to read and is no failure by itself, which is why the
        // error text is checked separately on the next line.
        QVERIFY(!run.readOn(1000));
        QVERIFY(run.error().isEmpty());
        QCOMPARE(run.lines(), std::size_t(5));
        QCOMPARE(run.port(), QStringLiteral("COM1 = /dev/ttyUSB0"));
        QCOMPARE(run.portKey(), QStringLiteral("COM1"));
        QCOMPARE(run.statistics().count(record::Result::Ok), 3u);
        QCOMPARE(run.statistics().exceptions(2), 1u);
        QCOMPARE(run.checks().state(record::FlagWarmUp).count, 1u);
        QCOMPARE(run.checks().state(record::FlagPm25AbovePm10).count, 0u);
        QCOMPARE(run.modules().modules().size(), std::size_t(2));
        const auto& first = run.modules().modules().at({QStringLiteral("COM1"), 1});
        QCOMPARE(first.statistics.count(record::Result::Ok), 2u);
        QCOMPARE(first.statistics.count(record::Result::NoReply), 1u);
        QCOMPARE(first.checks.state(record::FlagWarmUp).count, 1u);
        // The warm-up reading stays out of the mean, as live.
        QCOMPARE(*first.statistics.figures(record::Statistics::Pm25).mean, 123.0);
        QVERIFY(run.history());
        QCOMPARE(run.history()->size(), std::size_t(5));
        // Each module's trend, as live: its own exchanges.
        QCOMPARE(run.moduleHistory({QStringLiteral("COM1"), 2})->size(), std::size_t(2));
        QVERIFY(run.rounds());
        QCOMPARE(run.rounds()->last()->deviations.size(), std::size_t(2));
        // Index 2 is the third exchange, Line(2), since the note before it does not shift the
        // numbering. The run's clock must turn the history's time back into the wall time written
        // in the file.
        QCOMPARE(run.clock().ms(run.history()->timeOf(2)),
                 QDateTime::fromString(QStringLiteral("2026-12-31T16:00:02.050+08:00"), Qt::ISODateWithMs)
                     .toMSecsSinceEpoch());
    }

    void linesReadBackThroughIndex_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("start") << 0 << 3;
        QTest::newRow("inside a block") << 300 << 5;
        QTest::newRow("across blocks") << 510 << 10;
        QTest::newRow("past the end") << 998 << 10;
    }
    void linesReadBackThroughIndex() {
        QFETCH(int, first);
        QFETCH(int, count);
        // A '#' line every 100 lines: line numbers and exchange numbers part.
        QByteArray bytes = Head;
        for (int n = 0; n < 1000; ++n)
            bytes += (n % 100 == 50 ? QByteArray("# 2026-12-31T16:00:00.000+08:00 note: x\n") : QByteArray()) + Line(n);
        record::PastRecord run(write(bytes));
        QVERIFY(run.open());
        // The file is read in small steps, so the index that readLines() uses below is built up
        // over repeated calls.
        while (run.readOn(64)) {
        }
        QCOMPARE(run.lines(), std::size_t(1000));
        std::vector<QByteArray> got;
        QString error;
        QVERIFY(run.readLines(std::size_t(first), std::size_t(count),
                              [&](const record::RecordLine& line) {
                                  // The text is copied inside the callback because it is handed
                                  // over as a pointer and a length. It comes without its line
                                  // break, which is added back to match what Line() produces.
                                  got.push_back(QByteArray(line.text.data(), qsizetype(line.text.size())) + "\n");
                              },
                              error));
        // Asking beyond the end is no error: readLines() still returns true and delivers the lines
        // there are.
        const int expected = std::min(count, 1000 - first);
        QCOMPARE(int(got.size()), expected);
        for (int i = 0; i < expected; ++i)
            QCOMPARE(got[std::size_t(i)], Line(first + i));
    }

    void badFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The enum is passed as an int, which spares registering it as a meta type for the data
        // table.
        QTest::addColumn<int>("problem"); // PastRecord::Problem
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("unknown");
        QTest::addColumn<bool>("unfinished");
        QTest::addColumn<QString>("error");
        const auto none = int(record::PastRecord::Problem::None);
        QTest::newRow("a spreadsheet's CSV") << QByteArray("time,pm2_5\n1,2\n")
                                             << int(record::PastRecord::Problem::NotARecord) << 0 << 0 << false
                                             << QString();
        // The signature counts only as the very first line; even a harmless '#' line above it
        // makes the file no record.
        QTest::newRow("signature not first")
            << QByteArray("# note\n") + Head << int(record::PastRecord::Problem::NotARecord) << 0 << 0 << false
            << QString();
        QTest::newRow("no column line") << QByteArray("# VT28C71-DS record\n# program: x\n")
                                        << int(record::PastRecord::Problem::BadHeader) << 0 << 0 << false
                                        << QStringLiteral("column line");
        QTest::newRow("killed mid-line") << Head + Lines(0, 4) + Line(4).left(40) << none << 4 << 0 << true
                                         << QString();
        // A line with a result the program does not know still counts among the five lines read,
        // and is counted again as unknown.
        QTest::newRow("unknown result") << Head + Lines(0, 2) + Line(2, "brown-out") + Lines(3, 5) << none << 5
                                        << 1 << false << QString();
        // Line 8 of the file: the header's five lines and two exchange lines before it.
        QTest::newRow("a line that does not parse") << Head + Lines(0, 2) + "2026-12-31 16:00,x\n" + Lines(3, 5)
                                                    << none << 2 << 0 << false << QStringLiteral("line 8:");
    }
    void badFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, problem);
        QFETCH(int, lines);
        QFETCH(int, unknown);
        QFETCH(bool, unfinished);
        QFETCH(QString, error);
        record::PastRecord run(write(bytes));
        // A file that fails to open is not read on, yet its problem, counts and error text are
        // still asked for below.
        if (run.open()) {
            while (run.readOn(1000)) {
            }
        }
        QCOMPARE(int(run.problem()), problem);
        QCOMPARE(int(run.lines()), lines);
        QCOMPARE(int(run.unknownResults()), unknown);
        QCOMPARE(run.unfinishedLine(), unfinished);
        QVERIFY2(run.error().contains(error), qPrintable(run.error()));
        // Reading has stopped just where a wrong exchange line is expected to be named. "column
        // line" does not begin with "line", so a bad header is not counted as a stop.
        QCOMPARE(run.stopped(), error.startsWith(QStringLiteral("line")));
        if (unknown > 0) {
            QCOMPARE(run.unknownNames().front(), std::string("brown-out"));
            // Unknown results stay out of the history: five lines with one unknown leave four
            // exchanges.
            QCOMPARE(int(run.history()->size()), lines - unknown);
        }
    }

    void growingFileIsReadOn() {
        // A running log: its last line half written when the file is opened.
        const QString path = write(Head + Lines(0, 3) + Line(3).left(30));
        record::PastRecord run(path);
        QVERIFY(run.open());
        QVERIFY(!run.readOn(1000));
        QCOMPARE(run.lines(), std::size_t(3));
        QVERIFY(run.unfinishedLine());
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(Line(3).mid(30) + Lines(4, 6));
        // QFile buffers what is written; closing it puts the bytes on the disk before grown()
        // looks at the file.
        file.close();
        QVERIFY(run.grown());
        QVERIFY(!run.readOn(1000));
        QCOMPARE(run.lines(), std::size_t(6));
        QVERIFY(!run.unfinishedLine());
        QVERIFY(!run.grown());
        QCOMPARE(run.statistics().count(record::Result::Ok), 6u);
    }

    void rangeIsWrittenAsRecord() {
        // Lines each second from 16:00:00.050; a note inside the range, one after it and one before.
        const QByteArray before = "# 2026-12-31T16:00:01.000+08:00 note: before\n";
        const QByteArray inside = "# 2026-12-31T16:00:05.000+08:00 note: inside\n";
        const QByteArray after = "# 2026-12-31T16:00:08.000+08:00 note: after\n";
        const QByteArray bytes =
            Head + Lines(0, 2) + before + Lines(2, 5) + inside + Lines(5, 8) + after + Lines(8, 600);
        record::PastRecord run(write(bytes));
        QVERIFY(run.open());
        while (run.readOn(100)) {
        }
        const qint64 begin =
            QDateTime::fromString(QStringLiteral("2026-12-31T16:00:03.050+08:00"), Qt::ISODateWithMs).toMSecsSinceEpoch();
        const QString out = m_dir.filePath(QStringLiteral("range.csv"));
        QString error;
        QVERIFY2(run.writeRange(begin, begin + 3000, out, error), qPrintable(error));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Head + Lines(3, 5) + inside + Lines(5, 7));

        // Far into the file, through the index.
        QVERIFY(run.writeRange(begin + 500'000, begin + 501'000, out, error));
        // The file is still open from the first comparison, and QFile refuses to open twice, so it
        // is closed before the new content is read.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Head + Lines(503, 505));
    }

private:
    QString write(const QByteArray& bytes) {
        // The counter gives each call a new name, so files written within one test never overwrite
        // each other.
        const QString path = m_dir.filePath(QStringLiteral("run-%1.csv").arg(++m_files));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        // The bytes reach the disk when the local QFile is destroyed on return, before the caller
        // can open the path.
        return path;
    }

    // The folder and the files in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
};

QTEST_GUILESS_MAIN(TestPastRecord)
#include "tst_pastrecord.moc"
