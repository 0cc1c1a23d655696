// The checks over sequences of readings: which flags fire, and on which exchanges.
#include <QTest>

#include "record/checks.h"

using namespace std::chrono_literals;
using record::Checks;
using record::Clock;
using record::Exchange;

namespace {

const QByteArray Poll = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");

// Per flag that fired, the times (s) of the runs of consecutive exchanges it fired on:
// "warm-up 0-29; frozen 60-90,95".
QString Fired(const QList<std::pair<double, std::uint8_t>>& flagged) {
    QStringList parts;
    for (int bit = 0; bit < record::FlagCount; ++bit) {
        QStringList runs;
        for (qsizetype i = 0; i < flagged.size(); ++i) {
            if (!(flagged[i].second & (1 << bit)))
                continue;
            qsizetype last = i;
            while (last + 1 < flagged.size() && (flagged[last + 1].second & (1 << bit)))
                ++last;
            const QString from = QString::number(flagged[i].first);
            runs << (last == i ? from : from + "-" + QString::number(flagged[last].first));
            i = last;
        }
        if (!runs.isEmpty())
            parts << QStringLiteral("%1 %2").arg(record::FlagName(record::Flag(1 << bit)), runs.join(','));
    }
    return parts.join("; ");
}

} // namespace

class TestChecks : public QObject {
    Q_OBJECT
private slots:
    // Events, times in seconds: "open@T" the line opened; "A-B/S:R" one exchange every S (default 1)
    // seconds from A to B with result R: "P25/P10" (tenths), "vary" (readings that change every time),
    // "none" (no reply), "crc" (a CRC error: the module is there). "baud=N" sets the line's speed.
    void flags_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("fired");
        QTest::newRow("warm-up after opening") << QStringList{"open@0", "0-40:vary"} << "warm-up 0-29";
        QTest::newRow("no warm-up without an open") << QStringList{"0-5:none", "6-20:vary"} << "";
        QTest::newRow("back after 10 s of silence")
            << QStringList{"open@0", "0-40:vary", "41-49:none", "50-90:vary"} << "warm-up 0-29,50-79";
        QTest::newRow("answered polls 10 s apart are no restart")
            << QStringList{"open@0", "0-100/10:vary"} << "warm-up 0-20";
        QTest::newRow("a 9 s gap is no restart")
            << QStringList{"open@0", "0-40:vary", "41-48:none", "49-60:vary"} << "warm-up 0-29";
        QTest::newRow("a CRC error is an answer")
            << QStringList{"open@0", "0-40:vary", "41-55:crc", "56-60:vary"} << "warm-up 0-29";
        QTest::newRow("reopened") << QStringList{"open@0", "0-40:vary", "open@41", "41-45:vary"}
                                  << "warm-up 0-29,41-45";
        QTest::newRow("pm25 equal is fine, above fires")
            << QStringList{"0:100/100", "1:101/100", "2:99/100"} << "pm25>pm10 1";
        QTest::newRow("range") << QStringList{"0:9999/19999", "1:10000/19999", "2:100/20000", "3:65535/65535",
                                              "4:0/0"}
                               << "range 1-3";
        QTest::newRow("frozen after a minute") << QStringList{"0-100:50/80"} << "frozen 60-100";
        QTest::newRow("missed polls do not thaw")
            << QStringList{"0-30:50/80", "31-38:none", "39-70:50/80"} << "frozen 60-70";
        QTest::newRow("a change thaws")
            << QStringList{"0-65:50/80", "66:51/80", "67-130:50/80"} << "frozen 60-65,127-130";
        QTest::newRow("changing readings never freeze") << QStringList{"0-200:vary"} << "";
        // 8 + 9 bytes at 2400 baud take 71 ms on the wire; 100 ms polls leave room, 50 ms ones do not.
        QTest::newRow("interval at 2400 baud")
            << QStringList{"baud=2400", "0-0.5/0.1:vary", "0.55-0.7/0.05:vary"} << "interval 0.55-0.7";
        QTest::newRow("50 ms at 9600 baud fits") << QStringList{"baud=9600", "0-1/0.05:vary"} << "";
    }
    void flags() {
        QFETCH(QStringList, events);
        Checks checks;
        const Clock::time_point origin = Clock::now();
        auto at = [&](double seconds) {
            return origin +
                   std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        };
        serial::LineSettings settings;
        QList<std::pair<double, std::uint8_t>> flagged;
        int step = 0;
        for (const QString& event : events) {
            if (event.startsWith("open@")) {
                checks.lineOpened(at(event.mid(5).toDouble()));
                continue;
            }
            if (event.startsWith("baud=")) {
                settings.baudRate = event.mid(5).toInt();
                continue;
            }
            const QString span = event.section(':', 0, 0);
            const QString what = event.section(':', 1);
            const double from = span.section('-', 0, 0).toDouble();
            const double to = span.contains('-') ? span.section('-', 1).section('/', 0, 0).toDouble() : from;
            const double by = span.contains('/') ? span.section('/', 1).toDouble() : 1.0;
            for (int i = 0; from + i * by <= to + 1e-9; ++i, ++step) {
                const double t = std::round((from + i * by) * 1000) / 1000;
                Exchange e;
                e.sent = at(t);
                e.request = Poll;
                e.wireTime = record::WireTime(Poll, settings);
                if (what == "none") {
                    e.result = record::Result::NoReply;
                } else if (what == "crc") {
                    e.result = record::Result::CrcError;
                } else {
                    e.result = record::Result::Ok;
                    e.pm25 = what == "vary" ? 100 + step : what.section('/', 0, 0).toUShort();
                    e.pm10 = what == "vary" ? 300 + step : what.section('/', 1).toUShort();
                }
                checks.apply(e);
                flagged.append({t, e.flags});
            }
        }
        QTEST(Fired(flagged), "fired");
    }

    // What the window shows of each check: pass until it fires, then its severity with the time.
    void states() {
        Checks checks;
        const Clock::time_point origin = Clock::now();
        checks.lineOpened(origin);
        Exchange e;
        e.request = Poll;
        e.result = record::Result::Ok;
        e.pm25 = 200;
        e.pm10 = 100;
        e.sent = origin + 1s;
        checks.apply(e);
        QCOMPARE(checks.severity(record::FlagPm25AbovePm10), Checks::Severity::Fail);
        QCOMPARE(checks.severity(record::FlagWarmUp), Checks::Severity::Warning);
        QCOMPARE(checks.severity(record::FlagRange), Checks::Severity::Pass);
        QCOMPARE(checks.state(record::FlagPm25AbovePm10).last, origin + 1s);

        e.pm25 = 50;
        for (int t = 2; t <= 40; ++t) {
            e.sent = origin + std::chrono::seconds(t);
            checks.apply(e);
        }
        // A failed check stays failed for the run; warm-up is over.
        QCOMPARE(checks.severity(record::FlagPm25AbovePm10), Checks::Severity::Fail);
        QVERIFY(!checks.state(record::FlagPm25AbovePm10).active);
        QCOMPARE(checks.state(record::FlagPm25AbovePm10).count, 1u);
        QCOMPARE(checks.severity(record::FlagWarmUp), Checks::Severity::Pass);
        QCOMPARE(checks.state(record::FlagWarmUp).last, origin + 29s);

        // Frozen warns while the readings stand still, and passes once they move again; when it
        // last fired stays known ("frozen until").
        for (int t = 41; t <= 120; ++t) {
            e.sent = origin + std::chrono::seconds(t);
            checks.apply(e);
        }
        QCOMPARE(checks.severity(record::FlagFrozen), Checks::Severity::Warning);
        e.pm25 = 51;
        e.sent = origin + 121s;
        checks.apply(e);
        QCOMPARE(checks.severity(record::FlagFrozen), Checks::Severity::Pass);
        QCOMPARE(checks.state(record::FlagFrozen).last, origin + 120s);
    }

    // A late reply means the module is slower than the polling: the interval check fires on it.
    void lateReply() {
        Checks checks;
        const Clock::time_point origin = Clock::now();
        checks.lineOpened(origin);
        Exchange e;
        e.request = Poll;
        e.result = record::Result::LateReply;
        e.sent = origin + 40s;
        checks.apply(e);
        QVERIFY(e.flags & record::FlagInterval);
        QCOMPARE(checks.severity(record::FlagInterval), Checks::Severity::Fail);
    }
};

QTEST_APPLESS_MAIN(TestChecks)
#include "tst_checks.moc"
