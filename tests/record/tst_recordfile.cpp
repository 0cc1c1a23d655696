// The record file: its lines as the format defines them, and the writer's behaviour on the disk.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <ctime>

#include <unistd.h>

#include "record/recordwriter.h"

using namespace std::chrono_literals;
using record::Clock;
using record::Exchange;
using record::Result;

// Needed to use Result as a column type in the data tables and in QFETCH. The macro has to stand
// outside any namespace and before the first such use.
Q_DECLARE_METATYPE(record::Result)

namespace {

// An arbitrary point on the exchange clock that stands for the start of the run. The header pairs
// it with a wall time, so an exchange sent 50 ms after it is written as 16:00:00.050.
const Clock::time_point Origin = Clock::time_point(1000h);

// The header shared by the tests. started and startedAt name the same moment on two clocks, and
// the format needs both: a line's time is the first plus the distance of the exchange from the
// second.
record::RecordHeader Header() {
    record::RecordHeader header;
    header.program = "vt28c71-tester 0.2.0";
    header.port = "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0)";
    // The setting goes in with commas and appears in the file as "9600 8N1".
    header.line = record::LineText("9600,N,8,1");
    header.started = QDateTime::fromString("2026-12-31T16:00:00.000+08:00", Qt::ISODateWithMs);
    header.startedAt = Origin;
    return header;
}

// Builds a poll of address 1, which is where the address column of these rows comes from.
// Readings, round trip, flags and exception code are left unset, since nothing here decodes the
// reply; a test that needs them fills them in.
Exchange PollExchange(std::chrono::microseconds after, Result result, const char* reply) {
    Exchange e;
    e.sent = Origin + after;
    // fromHex() skips the spaces, so the bytes can be written as they appear in the file.
    e.request = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");
    e.reply = QByteArray::fromHex(reply);
    e.result = result;
    return e;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives a text of its own, so that a failed comparison does not
    // look like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot open)");
}

} // namespace

// The tests of the format compare strings built in memory, while those of the writer open real
// paths and read them back with a second file handle.
class TestRecordFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Times in China Standard Time, and a locale whose decimal mark is a comma where one is
        // installed: the file must not change with either.
        qputenv("TZ", "CST-8");
        tzset();
        // If the locale is not installed the call changes nothing and the tests still run; Qt's
        // own default on the next line is set in either case.
        std::setlocale(LC_ALL, "de_DE.UTF-8");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void header() {
        record::RecordFormat format(Header());
        QCOMPARE(
            QByteArray::fromStdString(format.header()),
            "# VT28C71-DS record\n"
            "# program: vt28c71-tester 0.2.0\n"
            "# port: COM1 = /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0)\n"
            "# line: 9600 8N1\n"
            "# started: 2026-12-31T16:00:00.000+08:00\n"
            "# times local with UTC offset; elapsed_s from the start; readings in ug/m3; round trip in ms\n"
            "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n");
        // A line break in a value cannot start a line of its own.
        record::RecordHeader odd = Header();
        odd.port = "COM1 = /tmp/a\nb";
        // The break is replaced by a space. Left in, it would put "b" on a line without '#', which
        // a reader could take for the column line.
        QVERIFY(record::RecordFormat(odd).header().find("# port: COM1 = /tmp/a b\n") != std::string::npos);
    }

    // In this table -1 stands for a value the exchange does not have. Readings are in tenths and
    // round trips in microseconds, as the exchange holds them, while the expected line shows them
    // as written.
    void line_data() {
        QTest::addColumn<qint64>("afterUs");
        QTest::addColumn<Result>("result");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("pm25");
        QTest::addColumn<int>("pm10");
        QTest::addColumn<int>("roundTripUs");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QByteArray>("line");
        const char* reply = "01 03 04 00 7B 01 C8 8A 2C";
        // The round trip is rounded to one decimal: 21'550 us is 21.55 ms and is written as 21.6.
        QTest::newRow("ok") << qint64(50'000) << Result::Ok << QByteArray(reply) << 123 << 456 << 21'550 << 0
                            << QByteArray("2026-12-31T16:00:00.050+08:00,0.050,1,12.3,45.6,ok,21.6,,"
                                          "01 03 00 00 00 02 C4 0B,01 03 04 00 7B 01 C8 8A 2C");
        // Times are cut to whole milliseconds, not rounded: 1'050'999 us gives 1.050, where
        // rounding would give 1.051. The time of day and the elapsed seconds are cut alike, so the
        // two columns agree.
        QTest::newRow("no reply in warm-up")
            << qint64(1'050'999) << Result::NoReply << QByteArray() << -1 << -1 << -1
            << int(record::FlagWarmUp)
            << QByteArray(
                   "2026-12-31T16:00:01.050+08:00,1.050,1,,,no-reply,,warm-up,01 03 00 00 00 02 C4 0B,");
        // Across midnight, a day later; zero readings and two flags.
        QTest::newRow("two flags, next day")
            << qint64(std::chrono::microseconds(8h).count() + 5) << Result::Ok << QByteArray(reply) << 0 << 0
            << 900 << int(record::FlagFrozen | record::FlagInterval)
            << QByteArray("2027-01-01T00:00:00.000+08:00,28800.000,1,0.0,0.0,ok,0.9,frozen;interval,"
                          "01 03 00 00 00 02 C4 0B,01 03 04 00 7B 01 C8 8A 2C");
        // The largest 16-bit value is still written as a reading, 6553.5, with the flag beside it;
        // being out of range does not empty the field.
        QTest::newRow("out of range reading") << qint64(100'000) << Result::Ok << QByteArray(reply) << 65535
                                              << 65535 << 20'000 << int(record::FlagRange)
                                              << QByteArray("2026-12-31T16:00:00.100+08:00,0.100,1,6553.5,"
                                                            "6553.5,ok,20.0,range,01 03 00 00 00 02 C4 0B,"
                                                            "01 03 04 00 7B 01 C8 8A 2C");
        // The code becomes part of the result's name as two hexadecimal digits, here 0B.
        QTest::newRow("exception") << qint64(2'000) << Result::Exception << QByteArray("01 83 0B 00 00") << -1
                                   << -1 << 1'000 << 0
                                   << QByteArray("2026-12-31T16:00:00.002+08:00,0.002,1,,,exception-0B,1.0,,"
                                                 "01 03 00 00 00 02 C4 0B,01 83 0B 00 00");
        // A reading of a reply that is not ok is not written.
        QTest::newRow("crc error") << qint64(0) << Result::CrcError << QByteArray(reply) << 123 << 456
                                   << 20'000 << 0
                                   << QByteArray("2026-12-31T16:00:00.000+08:00,0.000,1,,,crc-error,20.0,,"
                                                 "01 03 00 00 00 02 C4 0B,01 03 04 00 7B 01 C8 8A 2C");
        // Before the start the cut goes towards the earlier millisecond: -1.5 ms becomes -0.002,
        // and the time of day 15:59:59.998. Cutting towards zero would give -0.001 and disagree
        // with the time column.
        QTest::newRow("before the start")
            << qint64(-1'500) << Result::NoReply << QByteArray() << -1 << -1 << -1 << 0
            << QByteArray("2026-12-31T15:59:59.998+08:00,-0.002,1,,,no-reply,,,"
                          "01 03 00 00 00 02 C4 0B,");
    }
    void line() {
        QFETCH(qint64, afterUs);
        QFETCH(Result, result);
        QFETCH(QByteArray, reply);
        QFETCH(int, pm25);
        QFETCH(int, pm10);
        QFETCH(int, roundTripUs);
        QFETCH(int, flags);
        Exchange e = PollExchange(std::chrono::microseconds(afterUs), result, reply);
        // The format takes the code from this field, which PollExchange() leaves unset, so it is
        // set here to match the reply's third byte.
        if (result == Result::Exception)
            e.exceptionCode = 0x0B;
        // Negative values leave both readings unset. Converted to 16 bits, -1 would otherwise turn
        // into 65535, a reading that can occur.
        if (pm25 >= 0) {
            e.pm25 = std::uint16_t(pm25);
            e.pm10 = std::uint16_t(pm10);
        }
        if (roundTripUs >= 0)
            e.roundTrip = std::chrono::microseconds(roundTripUs);
        e.flags = std::uint8_t(flags);
        record::RecordFormat format(Header());
        // The text starts with an "x" to show that appendLine() adds to what is there and does not
        // clear it.
        std::string out = "x";
        format.appendLine(out, e);
        QFETCH(QByteArray, line);
        QCOMPARE(QByteArray::fromStdString(out), "x" + line + "\n");
    }
    // Noise that came with no request open has no address and no request.
    void noiseWithoutRequest() {
        Exchange e;
        e.sent = Origin + 3s;
        e.reply = QByteArray::fromHex("55 AA");
        e.result = Result::Noise;
        // A round trip of zero is a value and is written as 0.0, while an unset one leaves its
        // field empty.
        e.roundTrip = 0us;
        std::string out;
        record::RecordFormat(Header()).appendLine(out, e);
        QCOMPARE(QByteArray::fromStdString(out),
                 "2026-12-31T16:00:03.000+08:00,3.000,,,,noise,0.0,,,55 AA\n");
    }

    // The address request goes to 250; its row gives the address the module answered from. The line's
    // own rows and a late reply (with the request it answers) have their columns as the format says.
    void otherRows_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<Result>("result");
        QTest::addColumn<QByteArray>("line");
        // The reply begins with 0x11, which is 17, and that goes into the address column in place
        // of the 250 (0xFA) the request was sent to.
        QTest::newRow("address found") << QByteArray("FA 03 00 00 00 01 91 81") << QByteArray("11 03 02 00 11 B9 8B")
                                       << Result::Ok
                                       << QByteArray("2026-12-31T16:00:03.000+08:00,3.000,17,,,ok,,,"
                                                     "FA 03 00 00 00 01 91 81,11 03 02 00 11 B9 8B");
        // Without a reply there is no answering address, so the column falls back to the one in
        // the request.
        QTest::newRow("address not found") << QByteArray("FA 03 00 00 00 01 91 81") << QByteArray() << Result::NoReply
                                           << QByteArray("2026-12-31T16:00:03.000+08:00,3.000,250,,,no-reply,,,"
                                                         "FA 03 00 00 00 01 91 81,");
        QTest::newRow("late reply") << QByteArray("01 03 00 00 00 02 C4 0B") << QByteArray("01 03 04 00 7B 01 C8 8A 2C")
                                    << Result::LateReply
                                    << QByteArray("2026-12-31T16:00:03.000+08:00,3.000,1,,,late-reply,,,"
                                                  "01 03 00 00 00 02 C4 0B,01 03 04 00 7B 01 C8 8A 2C");
        // With neither request nor reply, just the time, the elapsed seconds and the result are
        // filled; the commas remain so that the row still has ten fields.
        QTest::newRow("line lost") << QByteArray() << QByteArray() << Result::LineLost
                                   << QByteArray("2026-12-31T16:00:03.000+08:00,3.000,,,,line-lost,,,,");
        QTest::newRow("line back") << QByteArray() << QByteArray() << Result::LineBack
                                   << QByteArray("2026-12-31T16:00:03.000+08:00,3.000,,,,line-back,,,,");
    }
    void otherRows() {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(Result, result);
        Exchange e;
        e.sent = Origin + 3s;
        e.request = QByteArray::fromHex(request);
        e.reply = QByteArray::fromHex(reply);
        e.result = result;
        // The readings are set on purpose: the expected row has both columns empty, so the format
        // must go by the result and not by whether a reading is present.
        if (result == Result::LateReply) {
            e.pm25 = 123; // shown beside it in the window, no reading of the record
            e.pm10 = 456;
        }
        std::string out;
        record::RecordFormat(Header()).appendLine(out, e);
        QFETCH(QByteArray, line);
        QCOMPARE(QByteArray::fromStdString(out), line + "\n");
    }

    // Each line is in the file as soon as write() returns: another reader sees it while the file is open.
    void writesLineByLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        record::RecordWriter writer;
        QVERIFY2(writer.open(path, Header()), qPrintable(writer.error()));
        // The header is in the file once open() returns, before any exchange is written.
        QVERIFY(ReadAll(path).endsWith("request,reply\n"));
        QVERIFY(writer.write(PollExchange(50ms, Result::NoReply, "")));
        QVERIFY(ReadAll(path).endsWith(",no-reply,,,01 03 00 00 00 02 C4 0B,\n"));
        QVERIFY(writer.write(PollExchange(100ms, Result::NoReply, "")));
        // Seven header lines and two exchanges. linesWritten() below counts the exchanges alone.
        QCOMPARE(ReadAll(path).count('\n'), 9);
        QCOMPARE(writer.linesWritten(), 2u);
        // A new record never overwrites a file that is there.
        record::RecordWriter second;
        QVERIFY(!second.open(path, Header()));
        QVERIFY(!second.error().isEmpty());
        QCOMPARE(ReadAll(path).count('\n'), 9);
        // Replacing has to be asked for by name. The file then starts over with its seven header
        // lines, and both earlier exchanges are gone.
        QVERIFY(second.open(path, Header(), record::RecordWriter::Mode::Replace));
        QCOMPARE(ReadAll(path).count('\n'), 7);
    }

    void cannotCreate() {
        QTemporaryDir dir;
        // With read and search rights but no write right, the folder can be entered but takes no
        // new file.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // Root writes into any folder of its own; /sys takes no new files from anyone.
        const QString folder = ::geteuid() == 0 ? QStringLiteral("/sys") : dir.path();
        record::RecordWriter writer;
        // The outcome is kept and checked later, because a failing QVERIFY returns at once and
        // would leave the folder without its write permission.
        const bool opened = writer.open(folder + "/run.csv", Header());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!opened);
        // The first letter is left out so that the match does not depend on whether the system's
        // message has a capital P.
        QVERIFY2(writer.error().contains("ermission"), qPrintable(writer.error()));
        QVERIFY(!writer.isOpen());
    }

    // A full disk: the write fails with the reason, the file is closed, later writes do nothing.
    void diskFull() {
        record::RecordWriter writer;
        // On Linux /dev/full fails every write with "no space left on device". The device already
        // exists, so the mode that refuses an existing file could not be used here. The failure
        // may show when the header is written or at the first exchange, and both ways are
        // accepted.
        if (!writer.open("/dev/full", Header(), record::RecordWriter::Mode::Replace)) {
            QVERIFY2(writer.error().contains("space", Qt::CaseInsensitive), qPrintable(writer.error()));
        } else {
            QVERIFY(!writer.write(PollExchange(0ms, Result::NoReply, "")));
        }
        QVERIFY2(writer.error().contains("space", Qt::CaseInsensitive), qPrintable(writer.error()));
        // Whichever step failed, the writer must end up closed with its reason kept, and a further
        // write must return false.
        QVERIFY(!writer.isOpen());
        QVERIFY(!writer.write(PollExchange(0ms, Result::NoReply, "")));
    }
};

// This form creates no application object; the tests here need no event loop.
QTEST_APPLESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
