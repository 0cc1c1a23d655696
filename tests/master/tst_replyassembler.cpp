// Finding the reply among the bytes that come back: by its length, across pauses inside it, after
// noise (and a flood) that a silence ends; and what the bytes come to when no more arrive.

#include <QtTest>

#include "master/replyassembler.h"

using record::Result;

// Gives a ReplyAssembler one request, then replays the row's events in order: bytes through add(),
// pauses through silence(). After the last event it checks done(), the judgement and the frame. No
// clock or port takes part, since a pause is just a word in the list. The metatype declaration
// lets a Result be a test column.
Q_DECLARE_METATYPE(record::Result)

namespace {

// The copy has no bounds check, so the hex must not hold more bytes than the frame; the requests
// here have eight. Bytes that a shorter text leaves out stay zero.
protocol::RequestFrame Request(const QString& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    protocol::RequestFrame frame{};
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

} // namespace

class ReplyAssemblerTest : public QObject {
    Q_OBJECT
private slots:
    void assembles_data();
    void assembles();
};

void ReplyAssemblerTest::assembles_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QStringList>("events"); // hex chunks as they arrive; "silence": 3.5 characters of it
    QTest::addColumn<bool>("done");          // a whole frame came (else: what the timeout finds)
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("frame");

    // Asks address 1 for two registers, so the normal reply has 3 + 2 * 2 + 2 = 9 bytes, the last
    // two being the CRC.
    const QString read = QStringLiteral("01 03 00 00 00 02 C4 0B");
    const QString reply = QStringLiteral("01 03 04 00 7B 01 C8 8A 2C");
    QTest::newRow("nothing") << read << QStringList{} << false << Result::NoReply << "";
    QTest::newRow("whole reply") << read << QStringList{reply} << true << Result::Ok << reply;
    // A silence must not discard bytes that can begin the reply: 2 + 4 + 3 bytes still make the
    // nine.
    QTest::newRow("in pieces, silences between")
        << read << QStringList{"01 03", "silence", "04 00 7B 01", "silence", "C8 8A 2C"} << true << Result::Ok
        << reply;
    QTest::newRow("bytes after the reply are not its own")
        << read << QStringList{reply + " 00 00"} << true << Result::Ok << reply;
    QTest::newRow("noise, silence, reply")
        << read << QStringList{"5A A5 3C", "silence", reply} << true << Result::Ok << reply;
    // With no silence to tell them apart, the record counts the whole as noise.
    QTest::newRow("noise then reply, no silence")
        << read << QStringList{"5A A5 3C " + reply} << true << Result::Noise << "5A A5 3C " + reply;
    QTest::newRow("a flood, a silence, the reply")
        << read << QStringList{QString("5A ").repeated(6000), "silence", reply} << true << Result::Ok
        << reply;
    // The noise is gone from the frame but still remembered, which tells this row from "nothing"
    // and its NoReply.
    QTest::newRow("noise only") << read << QStringList{"5A A5 3C", "silence"} << false << Result::Noise << "";
    QTest::newRow("noise, silence, a reply's start")
        << read << QStringList{"5A A5", "silence", "01 03 04"} << false << Result::Short << "01 03 04";
    QTest::newRow("short") << read << QStringList{"01 03 04 00 7B", "silence"} << false << Result::Short
                           << "01 03 04 00 7B";
    // Length alone completes a frame. Nine bytes with a wrong last one are done, and the CRC is
    // judged afterwards.
    QTest::newRow("bad CRC") << read << QStringList{"01 03 04 00 7B 01 C8 8A 2D"} << true << Result::CrcError
                             << "01 03 04 00 7B 01 C8 8A 2D";
    // 83 is function 03 with its high bit set, so the frame ends after five bytes, not nine.
    QTest::newRow("exception") << read << QStringList{"01 83 02 C0 F1"} << true << Result::Exception
                               << "01 83 02 C0 F1";
    QTest::newRow("exception in pieces") << read << QStringList{"01 83", "silence", "02 C0 F1"} << true
                                         << Result::Exception << "01 83 02 C0 F1";
    // The request goes to FA, yet a reply from 11 is accepted. It carries one register, so it is 3
    // + 2 + 2 = 7 bytes long.
    QTest::newRow("address reply from the module's own address")
        << QStringLiteral("FA 03 00 00 00 01 91 81") << QStringList{"11 03 02 00 11 B9 8B"} << true
        << Result::Ok << "11 03 02 00 11 B9 8B";
    QTest::newRow("change-address echo")
        << QStringLiteral("01 06 0B 00 00 09 4B E8") << QStringList{"01 06 0B 00", "00 09 4B E8"} << true
        << Result::Ok << "01 06 0B 00 00 09 4B E8";
}

void ReplyAssemblerTest::assembles() {
    QFETCH(QString, request);
    QFETCH(QStringList, events);
    master::ReplyAssembler assembler(Request(request));
    for (const QString& event : events) {
        if (event == QLatin1String("silence")) {
            assembler.silence();
        } else {
            assembler.add(QByteArray::fromHex(event.toLatin1()));
        }
    }
    QTEST(assembler.done(), "done");
    QTEST(assembler.judgement().result, "result");
    QFETCH(QString, frame);
    // Expected frames must be upper-case pairs with single spaces, as this conversion writes them.
    QCOMPARE(assembler.frame().toHex(' ').toUpper(), frame.toLatin1());
}

QTEST_GUILESS_MAIN(ReplyAssemblerTest)
#include "tst_replyassembler.moc"
