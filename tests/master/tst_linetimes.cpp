// The times a session works out from its line: a character of 10 bits at 8N1 and of 11 with parity
// or a second stop bit, in the reply timeout, the scan's wait and the master's line.

#include <QtTest>

#include "master/session.h"
#include "protocol/linetiming.h"

using namespace std::chrono_literals;

class LineTimes : public QObject {
    Q_OBJECT
private slots:
    void times_data();
    void times();
    void silence();
};

void LineTimes::times_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<char>("parity");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<qint64>("replyUs"); // nine reply characters on the wire

    QTest::newRow("8N1") << 9600 << 'N' << 1 << "9600,N,8,1" << qint64(9375);
    QTest::newRow("8E1") << 9600 << 'E' << 1 << "9600,E,8,1" << qint64(10313);
    QTest::newRow("8O1") << 9600 << 'O' << 1 << "9600,O,8,1" << qint64(10313);
    QTest::newRow("8N2") << 9600 << 'N' << 2 << "9600,N,8,2" << qint64(10313);
    QTest::newRow("8E1 at 2400") << 2400 << 'E' << 1 << "2400,E,8,1" << qint64(41250);
}

void LineTimes::times() {
    QFETCH(int, baud);
    QFETCH(char, parity);
    QFETCH(int, stopBits);
    QFETCH(qint64, replyUs);
    master::LineOptions options;
    options.port = QStringLiteral("/nonexistent/tty");
    options.baud = baud;
    options.parity = parity;
    options.stopBits = stopBits;
    QFETCH(QString, settings);
    QCOMPARE(serial::SettingsText(options.settings(baud)), settings);

    master::Session session(options);
    QCOMPARE(session.timeout(9).count(), replyUs + 200'000);
    QCOMPARE(session.scanTimeout(9).count(), replyUs + 30'000);
    QCOMPARE(session.master().line().parity, parity);
    QCOMPARE(session.master().line().stopBits, double(stopBits));

    options.timeout = 70ms; // one given is taken as it is
    QCOMPARE(master::Session(options).timeout(9), std::chrono::microseconds(70ms));
}

void LineTimes::silence() {
    // 3.5 characters, and never under 1.75 ms.
    QCOMPARE(protocol::FrameSilence(9600, 10).count(), 3646);
    QCOMPARE(protocol::FrameSilence(9600, 11).count(), 4010);
    QCOMPARE(protocol::FrameSilence(115200, 11).count(), 1750);
    QCOMPARE(protocol::CharacterBits(8, true, 1), 11.0);
    QCOMPARE(protocol::CharacterBits(8, false, 2), 11.0);
}

QTEST_GUILESS_MAIN(LineTimes)
#include "tst_linetimes.moc"
