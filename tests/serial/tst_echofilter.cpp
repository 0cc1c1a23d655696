// The echo filter on its own: the echo taken out however the bytes arrive, Auto's learning on the
// first read, and a changed echo told apart from a line without echo.

#include <QtTest>

#include "serial/echofilter.h"

using serial::EchoFilter;
using serial::EchoMode;

namespace {
// Poll and Reply begin with the same two bytes, 01 03, and part at the third: 00 against 04. Until
// that byte has come, a filter waiting for Poll's echo cannot tell the echo from the reply, which
// the split and no-echo rows below rely on.
const QByteArray Poll = QByteArray::fromHex("010300000002C40B");
const QByteArray Reply = QByteArray::fromHex("010304007B01C88A2C");
// In the rows that use it, the echo and the answer are this same byte string, so just the number
// of copies can tell them apart.
const QByteArray Write = QByteArray::fromHex("01060B000007CBEC");
} // namespace

Q_DECLARE_METATYPE(EchoMode)

class TestEchoFilter : public QObject {
    Q_OBJECT
private slots:
    void chunks_data();
    void chunks();
    void autoLearnsOnTheFirstRead();
};

void TestEchoFilter::chunks_data() {
    QTest::addColumn<EchoMode>("mode");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("passed");
    QTest::addColumn<bool>("wrong");
    QTest::newRow("off passes all") << EchoMode::Off << Poll << QList<QByteArray>{Poll + Reply} << Poll + Reply
                                    << false;
    QTest::newRow("on, one chunk") << EchoMode::On << Poll << QList<QByteArray>{Poll + Reply} << Reply << false;
    // The lambda cuts the 8 bytes of Poll and the 9 of Reply into 17 chunks of one byte, so the
    // filter has to carry its place in the echo from one take() to the next.
    QTest::newRow("on, byte by byte") << EchoMode::On << Poll << [] {
        QList<QByteArray> bytes;
        for (char c : Poll + Reply)
            bytes.append(QByteArray(1, c));
        return bytes;
    }() << Reply << false;
    QTest::newRow("on, a write's two copies")
        << EchoMode::On << Write << QList<QByteArray>{Write.first(5), Write.sliced(5) + Write} << Write << false;
    // Four bytes match the echo, then FF comes where Poll has 00. Bytes already matched must come
    // out again: passed holds everything received, with nothing taken as echo.
    QTest::newRow("on, changed in the middle")
        << EchoMode::On << Poll << QList<QByteArray>{Poll.first(4), QByteArray::fromHex("FF") + Reply}
        << Poll.first(4) + QByteArray::fromHex("FF") + Reply << true;
    QTest::newRow("on, no echo at all") << EchoMode::On << Poll << QList<QByteArray>{Reply} << Reply << true;
    QTest::newRow("auto, echo found") << EchoMode::Auto << Poll << QList<QByteArray>{Poll, Reply} << Reply
                                      << false;
    QTest::newRow("auto, no echo: the reply's start is kept")
        << EchoMode::Auto << Poll << QList<QByteArray>{Reply.first(2), Reply.sliced(2)} << Reply << false;
    // Here Auto has not yet learnt about the line, and a write does not teach it: both copies
    // pass, and neither is reported as wrong.
    QTest::newRow("auto, a write before any read passes as it came")
        << EchoMode::Auto << Write << QList<QByteArray>{Write + Write} << Write + Write << false;
}

// Runs one row: sent() comes before the first take(), because it tells the filter which echo to
// look for. The output is compared as a whole, so the filter may hold bytes back in one call and
// release them in a later one.
void TestEchoFilter::chunks() {
    QFETCH(EchoMode, mode);
    QFETCH(QByteArray, request);
    QFETCH(QList<QByteArray>, chunks);
    EchoFilter filter;
    filter.setMode(mode);
    filter.sent(request);
    QByteArray got;
    bool sawWrong = false;
    for (const QByteArray& chunk : chunks) {
        const EchoFilter::Taken taken = filter.take(chunk);
        got += taken.passed;
        // Kept once set, since a later chunk of the same answer need not report the mismatch
        // again.
        sawWrong = sawWrong || taken.wrong;
    }
    QFETCH(QByteArray, passed);
    QFETCH(bool, wrong);
    QCOMPARE(got, passed);
    QCOMPARE(sawWrong, wrong);
}

void TestEchoFilter::autoLearnsOnTheFirstRead() {
    EchoFilter filter;
    filter.setMode(EchoMode::Auto);
    QVERIFY(!filter.echoes());
    filter.sent(Poll);
    QCOMPARE(filter.take(Poll).echo, Poll);
    QVERIFY(filter.echoes());
    filter.sent(Poll);
    const EchoFilter::Taken changed = filter.take(Reply); // learnt: a missing echo is now wrong
    QVERIFY(changed.wrong);
    QCOMPARE(changed.passed, Reply);
    filter.restart(); // another opening learns afresh
    QVERIFY(!filter.echoes());
    filter.sent(Poll);
    QVERIFY(!filter.take(Reply).wrong);
    filter.sent(Poll);
    // The reply without echo has settled the question, so even bytes that start exactly like the
    // request pass untouched.
    QCOMPARE(filter.take(Poll + Reply).passed, Poll + Reply); // learnt: no echo on this line
}

QTEST_GUILESS_MAIN(TestEchoFilter)
#include "tst_echofilter.moc"
