// Exchanges built from the line's events, fed with their times as the serial component reports them.
#include <QTest>

#include "record/exchangetracker.h"
#include "tests/support/modbusreference.h"

using namespace std::chrono_literals;
using record::Clock;
using record::Exchange;

namespace {

// Replies below carry CRCs worked out apart from the program's code (see modbusreference.h).
const QByteArray Poll = "01 03 00 00 00 02 C4 0B";
const QByteArray Reply = "01 03 04 00 7B 01 C8 8A 2C"; // PM2.5 12.3, PM10 45.6
const QByteArray ReadAddress = "FA 03 00 00 00 01 91 81";

class CollectingSink : public record::ExchangeSink {
public:
    void lineOpened(const QString&, const QString&, Clock::time_point) override {}
    void lineClosed(Clock::time_point, serial::LineEnd) override {}
    void exchangeClosed(Exchange exchange) override { closed.append(std::move(exchange)); }
    QList<Exchange> closed;
};

// "result pm25/pm10 rt=<ms> n=<bytes>", "-" for what is not there.
QString Summary(const Exchange& e) {
    const QString reading = e.pm25 ? QStringLiteral("%1/%2").arg(*e.pm25).arg(*e.pm10) : QStringLiteral("-");
    const QString roundTrip =
        e.roundTrip ? QString::number(std::chrono::duration<double, std::milli>(*e.roundTrip).count()) : "-";
    return QStringLiteral("%1 %2 rt=%3 n=%4")
        .arg(record::ResultName(e.result, e.exceptionCode), reading, roundTrip)
        .arg(e.reply.size());
}

// The reply's bytes one by one from fromMs on, a character time (9600 8N1) apart.
QStringList Paced(double fromMs, const QByteArray& hex) {
    QStringList events;
    const QList<QByteArray> bytes = hex.split(' ');
    for (int i = 0; i < bytes.size(); ++i)
        events << QStringLiteral("r%1:%2").arg(fromMs + i * 1.0417, 0, 'f', 4).arg(QLatin1String(bytes[i]));
    return events;
}

} // namespace

class TestExchangeTracker : public QObject {
    Q_OBJECT
private slots:
    // Each event: "s<ms>:<hex>" sent, "r<ms>:<hex>" received, "x<ms>" the owner's timer at that time,
    // "c<ms>" the line closed. The line runs at 9600 8N1: a poll's deadline is about 1018 ms after it.
    void track_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("exchanges");
        const QString s0 = "s0:" + Poll;
        QTest::newRow("whole reply") << QStringList{s0, "r25:" + Reply}
                                     << QStringList{"ok 123/456 rt=25 n=9"};
        QTest::newRow("in pieces") << QStringList{s0, "r10:01 03 04", "r20:00 7B 01", "r31:C8 8A 2C"}
                                   << QStringList{"ok 123/456 rt=31 n=9"};
        QTest::newRow("nothing") << QStringList{s0, "x5000"} << QStringList{"no-reply - rt=- n=0"};
        QTest::newRow("timer before the deadline")
            << QStringList{s0, "x1000", "r1010:" + Reply} << QStringList{"ok 123/456 rt=1010 n=9"};
        // After the deadline a whole reply is the late reply to the request the record gave up on,
        // timed from it; the request stays unanswered. Bytes that are no reply to it are noise.
        QTest::newRow("late") << QStringList{s0, "r1500:" + Reply, "x3000"}
                              << QStringList{"no-reply - rt=- n=0", "late-reply 123/456 rt=1500 n=9"};
        QTest::newRow("late, in pieces")
            << QStringList{s0, "r1500:01 03 04", "r1510:00 7B 01 C8 8A 2C", "x3000"}
            << QStringList{"no-reply - rt=- n=0", "late-reply 123/456 rt=1510 n=9"};
        QTest::newRow("noise after the deadline") << QStringList{s0, "r1500:55 AA 55", "x3000"}
                                                  << QStringList{"no-reply - rt=- n=0", "noise - rt=0 n=3"};
        // A reply paced at the line's speed that completes 9.4 ms after the open request, sooner
        // than that request (8 characters) and its reply (9) take on the wire at 9600 baud: the
        // earlier one's. The open request still waits for its own.
        QStringList paced{s0, "s50:" + Poll};
        paced << Paced(51, Reply) << "x2000";
        QTest::newRow("paced, sooner than the wire allows")
            << paced << QStringList{"no-reply - rt=- n=0", "late-reply 123/456 rt=59.334 n=9", "no-reply - rt=- n=0"};
        // The module took 89 ms for a single read; with polls every 50 ms its replies come 39 ms
        // after the next request and 89 after their own: late, and the following ones too, as long
        // as each request stays unanswered until the next one goes out. A slower poll ends it.
        QTest::newRow("module slower than the polling")
            << QStringList{s0,       "r89:" + Reply, "s1000:" + Poll, "s1050:" + Poll, "r1089:" + Reply,
                           "s1100:" + Poll, "r1139:" + Reply, "s1500:" + Poll, "r1589:" + Reply}
            << QStringList{"ok 123/456 rt=89 n=9",       "no-reply - rt=- n=0", "late-reply 123/456 rt=89 n=9",
                           "no-reply - rt=- n=0",        "late-reply 123/456 rt=89 n=9", "no-reply - rt=- n=0",
                           "ok 123/456 rt=89 n=9"};
        // A reply still arriving when the next request went out is the earlier one's, late; what
        // follows it is the new request's. One that never completes is short, as before.
        QTest::newRow("still arriving at the next request")
            << QStringList{s0, "r45:01 03 04 00 7B", "s50:" + Poll, "r52:01 C8 8A 2C", "r70:" + Reply}
            << QStringList{"no-reply - rt=- n=0", "late-reply 123/456 rt=52 n=9", "ok 123/456 rt=20 n=9"};
        QTest::newRow("still arriving, never whole")
            << QStringList{s0, "r45:01 03 04 00 7B", "s50:" + Poll, "x3000"}
            << QStringList{"short - rt=45 n=5", "no-reply - rt=- n=0"};
        // The next request closes the exchange; the reply that follows is taken as the new one's.
        QTest::newRow("after the next request") << QStringList{s0, "s50:" + Poll, "r60:" + Reply}
                                                << QStringList{"no-reply - rt=- n=0", "ok 123/456 rt=10 n=9"};
        QTest::newRow("noise before it")
            << QStringList{s0, "r5:55 AA 01", "r20:" + Reply} << QStringList{"noise - rt=20 n=12"};
        QTest::newRow("noise only") << QStringList{s0, "r5:55 AA 55 AA", "s1000:" + Poll}
                                    << QStringList{"noise - rt=5 n=4"};
        QTest::newRow("bad CRC") << QStringList{s0, "r25:01 03 04 00 7B 01 C8 8A 2D"}
                                 << QStringList{"crc-error - rt=25 n=9"};
        // One garbled byte where the function goes: as long as the reply, so the reply, CRC wrong.
        QTest::newRow("garbled function") << QStringList{s0, "r25:01 04 04 00 7B 01 C8 8A 2C", "x2000"}
                                          << QStringList{"crc-error - rt=25 n=9"};
        QTest::newRow("exception") << QStringList{s0, "r25:01 83 02 C0 F1"}
                                   << QStringList{"exception-02 - rt=25 n=5"};
        QTest::newRow("another address")
            << QStringList{s0, "r25:02 03 04 00 7B 01 C8 B9 2C"} << QStringList{"wrong-address - rt=25 n=9"};
        QTest::newRow("another function") << QStringList{s0, "r25:01 04 04 00 7B 01 C8 8B 9B", "x2000"}
                                          << QStringList{"wrong-function - rt=25 n=9"};
        QTest::newRow("the rest never came")
            << QStringList{s0, "r25:01 03 04 00", "x2000"} << QStringList{"short - rt=25 n=4"};
        QTest::newRow("line closed") << QStringList{s0, "r25:01 03", "c40"}
                                     << QStringList{"short - rt=25 n=2"};
        // The address request: the module answers from its own address (0x11); no reading.
        QTest::newRow("address reply")
            << QStringList{"s0:" + ReadAddress, "r20:11 03 02 00 11 B9 8B"} << QStringList{"ok - rt=20 n=7"};
        QTest::newRow("bytes with no request") << QStringList{"r0:55 AA", "s100:" + Poll, "r130:" + Reply}
                                               << QStringList{"noise - rt=0 n=2", "ok 123/456 rt=30 n=9"};
        // A reply and bytes after it in one read (a late reply and the next one, bunched by a busy
        // machine): the reply closes its exchange, the rest is noise of its own.
        QTest::newRow("two replies in one read")
            << QStringList{s0, "s50:" + Poll, "r70:" + Reply + " " + Reply, "x3000"}
            << QStringList{"no-reply - rt=- n=0", "ok 123/456 rt=20 n=9", "noise - rt=0 n=9"};
        QTest::newRow("noise, the reply and more in one read")
            << QStringList{s0, "r20:55 AA " + Reply + " 01 03", "x3000"}
            << QStringList{"noise - rt=20 n=11", "noise - rt=0 n=2"};
        // A request handed to the system in two writes is one request.
        QTest::newRow("request in two writes")
            << QStringList{"s0:01 03 00 00", "s1:00 02 C4 0B", "r20:" + Reply}
            << QStringList{"ok 123/456 rt=20 n=9"};
    }
    void track() {
        QFETCH(QStringList, events);
        QFETCH(QStringList, exchanges);
        const Clock::time_point origin = Clock::now();
        Clock::time_point now = origin;
        CollectingSink sink;
        record::ExchangeTracker tracker(sink, [&now] { return now; });
        tracker.lineOpened("/dev/pts/9", "9600,N,8,1");
        for (const QString& event : events) {
            const QString time = event.section(':', 0, 0).mid(1);
            const QByteArray bytes = QByteArray::fromHex(event.section(':', 1).toLatin1());
            now = origin + std::chrono::microseconds(std::llround(time.toDouble() * 1000));
            switch (event[0].toLatin1()) {
            case 's':
                tracker.bytesSent(bytes, now);
                break;
            case 'r':
                tracker.bytesReceived(bytes, now);
                break;
            case 'x':
                tracker.expire(now);
                break;
            case 'c':
                tracker.lineClosed(serial::LineEnd::Closed);
                break;
            default:
                QFAIL(qPrintable("unknown event " + event));
            }
        }
        QStringList actual;
        for (const Exchange& e : sink.closed)
            actual << Summary(e);
        QCOMPARE(actual, exchanges);
    }

    // The deadline follows the line's speed: the poll and its 9-byte reply take 17 characters.
    void deadline_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("wireMicroseconds");
        QTest::newRow("9600 8N1") << "9600,N,8,1" << 17 * 1042;
        QTest::newRow("2400 8E1") << "2400,E,8,1" << 17 * 4583;
        QTest::newRow("115200 8N2") << "115200,N,8,2" << 17 * 95;
    }
    void deadline() {
        QFETCH(QString, settings);
        QFETCH(int, wireMicroseconds);
        CollectingSink sink;
        const Clock::time_point at = Clock::now();
        record::ExchangeTracker tracker(sink, [at] { return at; });
        tracker.lineOpened("/dev/pts/9", settings);
        QVERIFY(!tracker.deadline());
        tracker.bytesSent(QByteArray::fromHex(Poll), at);
        const auto wire = std::chrono::microseconds(wireMicroseconds);
        QCOMPARE(tracker.deadline(), at + wire + record::ExchangeTracker::ReplyAllowance);
        tracker.expire(*tracker.deadline() - 1us);
        QVERIFY(sink.closed.isEmpty());
        tracker.expire(*tracker.deadline());
        QCOMPARE(sink.closed.size(), 1);
        QCOMPARE(sink.closed[0].wireTime, wire);
    }

    // A flood keeps the record bounded.
    void flood() {
        CollectingSink sink;
        record::ExchangeTracker tracker(sink);
        const Clock::time_point at = Clock::now();
        tracker.bytesSent(QByteArray::fromHex(Poll), at);
        for (int i = 0; i < 100; ++i)
            tracker.bytesReceived(QByteArray(1000, '\x55'), at + 1ms);
        tracker.expire(at + 1h);
        QCOMPARE(sink.closed.size(), 1);
        QCOMPARE(sink.closed[0].result, record::Result::Noise);
        QCOMPARE(sink.closed[0].reply.size(), record::ExchangeTracker::MaxReplyBytes);
    }
};

QTEST_APPLESS_MAIN(TestExchangeTracker)
#include "tst_exchangetracker.moc"
