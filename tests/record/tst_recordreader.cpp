// The record file read back by the record's streaming reader: what the writer wrote comes back, and
// the reader is tolerant where files differ ('#' lines anywhere, results it does not know, quoted
// fields, added columns, a last line cut short) and exact where a line is wrong.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

#include "record/recordformat.h"
#include "record/recordreader.h"

using namespace std::chrono_literals;

namespace {

const QByteArray Head = "# VT28C71-DS record\n# program: vt28c71 0.2.0\n"
                        "# port: COM1 = /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI-if00)\n# modules: 1-2,5\n"
                        "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n";

// What one pass through a file gave, kept after the reader is gone. Numbers in the lines can be
// used freely, but their text views point into the reader's storage and must not be read from
// here.
struct Read {
    std::vector<record::RecordLine> lines;
    std::vector<std::string> results; // the lines' results, kept (the views do not outlive next())
    record::RecordFileHeader header;
    QString error;
    bool cut = false;
};

// Writes the bytes to a file, reads it to its end and returns what came out. The same name is used
// each time, so a call replaces the file of the one before. If the file does not open, the error
// alone is filled in.
Read ReadBytes(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    // Closing puts the buffered bytes on the disk before the reader opens the same path.
    file.close();
    Read out;
    record::RecordReader reader;
    if (!reader.open(path)) {
        out.error = reader.error();
        return out;
    }
    out.header = reader.header();
    record::RecordLine line;
    while (reader.next(line)) {
        out.lines.push_back(line);
        // The result is copied to a string of its own now, since the following call to next() may
        // overwrite what the view points to.
        out.results.emplace_back(line.result);
    }
    // next() returns false both at the end of the file and at a wrong line; the error text tells
    // the two apart.
    out.error = reader.error();
    out.cut = reader.droppedCutLine();
    return out;
}

} // namespace

class TestRecordReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void writtenLinesComeBack() {
        // The format writes local times, so the zone is fixed to eight hours ahead of UTC to make
        // the offset of 480 minutes below hold on any machine.
        qputenv("TZ", "CST-8");
        tzset();
        const record::Clock::time_point origin(1000h);
        record::RecordHeader header;
        header.port = QStringLiteral("COM1 = /dev/ttyUSB0");
        header.started = QDateTime::fromString(QStringLiteral("2026-12-31T16:00:00.000+08:00"), Qt::ISODateWithMs);
        header.startedAt = origin;
        record::RecordFormat format(header);
        std::string text = format.header();
        record::Exchange ok;
        ok.sent = origin + 1500ms;
        ok.request = QByteArray::fromHex("02030000000284");
        ok.result = record::Result::Ok;
        ok.pm25 = 123;
        ok.pm10 = 456;
        ok.flags = record::FlagWarmUp | record::FlagRange;
        format.appendLine(text, ok);
        // The copy keeps the request and flags; the readings are then reset so that the second
        // line has none to write.
        record::Exchange silent = ok;
        silent.sent = origin + 2500ms;
        silent.result = record::Result::NoReply;
        silent.pm25.reset();
        silent.pm10.reset();
        format.appendLine(text, silent);

        const Read read = ReadBytes(m_dir, QByteArray::fromStdString(text));
        QCOMPARE(read.error, QString());
        QCOMPARE(read.header.port, QStringLiteral("COM1 = /dev/ttyUSB0"));
        QCOMPARE(read.lines.size(), std::size_t(2));
        // 2026-12-31T16:00:01.500+08:00
        QCOMPARE(read.lines[0].utcMs, 1798704001500LL);
        QCOMPARE(read.lines[0].offsetMinutes, 480);
        // The address was never set on the exchange; it comes from the first byte of the request,
        // 02.
        QCOMPARE(read.lines[0].address, std::optional<int>(2));
        // The exchange holds tenths and the reader gives the value as written: 123 went out as
        // 12.3.
        QCOMPARE(read.lines[0].pm25, std::optional<double>(12.3));
        QCOMPARE(read.lines[0].pm10, std::optional<double>(45.6));
        QCOMPARE(read.results[0], std::string("ok"));
        QCOMPARE(read.results[1], std::string("no-reply"));
        QVERIFY(!read.lines[1].pm25);
    }

    void tolerantOfWhatVaries() {
        const QByteArray body =
            "2026-12-31T16:00:00.050+08:00,0.050,1,12.3,45.6,ok,21.6,\"warm-up,odd\",01 03,01 03 04\n"
            "# 2026-12-31T16:00:00.500+08:00 note: a note, with a comma\n"
            "\n"
            "2026-12-31T16:00:01.050+08:00,1.050,,,,line-lost,,,,\n"
            "2026-12-31T16:00:02.050Z,2.050,5,1.0,2.0,some-new-result,21.6,,01 03,01 03 04\r\n"
            "# 2026-12-31T16:00:03.000+08:00 port: COM1 = /dev/ttyUSB0 (again)\n"
            "2026-12-31T16:00:03.050+08:00,3.050,2,,,no-reply,,,01 03,\n"
            "2026-12-31T16:00:04.050+08:00,4.0";
        // The three bytes in front are a UTF-8 byte order mark. It must be skipped, or the
        // signature would not be recognised.
        const Read read = ReadBytes(m_dir, "\xEF\xBB\xBF" + Head + body);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.header.modules, QStringLiteral("1-2,5"));
        // The port is the one from the header; the later '#' line that also names a port does not
        // replace it.
        QCOMPARE(read.header.port, QStringLiteral("COM1 = /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI-if00)"));
        QVERIFY(read.header.signature);
        QCOMPARE(read.lines.size(), std::size_t(4));
        QCOMPARE(read.lines[0].lineNumber, 6);
        QVERIFY(!read.lines[1].address);
        QCOMPARE(read.results[1], std::string("line-lost"));
        QCOMPARE(read.results[2], std::string("some-new-result")); // kept, not refused
        // A time ending in Z has an offset of zero. The same line ends in a carriage return and a
        // line feed, which is accepted too.
        QCOMPARE(read.lines[2].offsetMinutes, 0);
        QCOMPARE(read.lines[3].lineNumber, 12);
        QVERIFY(read.cut); // the last line, cut short by a crash, is left out
    }

    void addedColumnsAndACompleteLastLine() {
        // Columns are found by their names: here they stand in another order, one is unknown and
        // several are absent. There is no signature either, which the reader accepts. The last
        // line has no line break but all six fields, so it is kept and not taken for a cut one.
        const QByteArray text = "time,extra,address,result,pm10,pm2_5\n"
                                "2026-12-31T16:00:00+08:00,x,3,ok,20.5,10.25";
        const Read read = ReadBytes(m_dir, text);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.lines.size(), std::size_t(1));
        QCOMPARE(read.lines[0].pm25, std::optional<double>(10.25));
        QCOMPARE(read.lines[0].pm10, std::optional<double>(20.5));
        QVERIFY(!read.cut);
    }

    void wrongLinesAreNamed_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("no column line") << QByteArray() << "line 4: the file ends before its column line";
        QTest::newRow("address out of range")
            << QByteArray("2026-12-31T16:00:00+08:00,0.0,300,1,2,ok,,,,\n") << "line 6: the address '300' is no number from 0 to 255";
        QTest::newRow("a day that does not exist")
            << QByteArray("2026-02-30T16:00:00+08:00,0.0,1,1,2,ok,,,,\n") << "line 6: the time '2026-02-30T16:00:00+08:00'";
        QTest::newRow("text after a closing quote")
            << QByteArray("2026-12-31T16:00:00+08:00,0.0,1,1,2,ok,,\"a\"b,,\n") << "line 6: text follows a quoted field's closing quote";
        // Six filled fields and five commas after the last of them make eleven, one more than the
        // columns named.
        QTest::newRow("too many fields")
            << QByteArray("2026-12-31T16:00:00+08:00,0.0,1,1,2,ok,,,,,\n") << "line 6: 11 fields where the column line has 10";
    }
    void wrongLinesAreNamed() {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const QByteArray head = body.isEmpty() ? Head.left(Head.indexOf("time,")) : Head;
        const Read read = ReadBytes(m_dir, head + body);
        // The beginning is compared, so a row may give just the first part of a longer message, as
        // the one for the impossible day does.
        QVERIFY2(read.error.startsWith(error), qPrintable(read.error));
    }

private:
    QTemporaryDir m_dir;
};

// This form creates a core application without a GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestRecordReader)
#include "tst_recordreader.moc"
