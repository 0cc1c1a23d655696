// One contract, two implementations: every case runs against the serial component over a real
// pseudo-terminal and against the fake that the controller and window tests use, so that a test
// passing on the fake means the same on a device.

#include <functional>
#include <memory>

#include <QFile>
#include <QTest>

#include "serial/ttyport.h"
#include "tests/serial/ptypair.h"
#include "tests/support/eventloop.h"
#include "tests/support/fakeserialport.h"
#include "tests/support/linelog.h"

using serial::SerialPort;
using serial::Status;
using testsupport::LineLog;
using testsupport::RunQueued;

namespace {
constexpr int Timeout = 20000; // generous: CI runs loaded and under AddressSanitizer

// A serial component and the far end of its line.
class Line {
public:
    // MakeLine hands out the lines as pointers to this base, so the destructor must be virtual for
    // PtyLine's to run and take its environment variable away.
    virtual ~Line() = default;
    // The line owns the port, so the reference is good for as long as the line exists.
    virtual SerialPort& port() = 0;
    // The device path the component reports for COM1.
    virtual QString device() const = 0;
    // The far end sends bytes.
    virtual bool send(const QByteArray& bytes) = 0;
    // What has reached the far end, waiting until it ends with ending.
    virtual QByteArray receivedUntil(const QByteArray& ending) = 0;
    // The far end goes away.
    virtual void hangUp() = 0;
};

// The order of the members matters: m_port is declared after m_pty and so destroyed before it,
// which means that the port goes while the far end is still there and sees no hang-up on the way
// out.
class PtyLine final : public Line {
public:
    // Both members are built before this body runs, so the port's constructor cannot see the
    // variable; the path has to be looked up later. The environment belongs to the whole process,
    // so two of these lines at once would overwrite each other's path.
    PtyLine() { qputenv("VT28C71_PORTS", QFile::encodeName(m_pty.slavePath())); }
    ~PtyLine() override { qunsetenv("VT28C71_PORTS"); }
    SerialPort& port() override { return m_port; }
    QString device() const override { return m_pty.slavePath(); }
    // True means that the pseudo-terminal took the bytes, not that the port has read them; the
    // tests therefore poll for their arrival. When the pseudo-terminal is full, this runs the
    // event loop, so the port may raise events before send() returns.
    bool send(const QByteArray& bytes) override { return m_pty.write(bytes); }
    QByteArray receivedUntil(const QByteArray& ending) override { return m_pty.readUntilEnding(ending); }
    // Closing sets the descriptor to -1, so the pair's own destructor does not close it a second
    // time.
    void hangUp() override { m_pty.closeMaster(); }

private:
    testsupport::PtyPair m_pty;
    serial::TtyPort m_port;
};

class FakeLine final : public Line {
public:
    SerialPort& port() override { return m_port; }
    QString device() const override { return m_port.devicePath(); }
    bool send(const QByteArray& bytes) override {
        m_port.deliver(bytes);
        return true;
    }
    // The ending is not needed: nothing is waited for, and what the fake has recorded so far is
    // returned at once.
    QByteArray receivedUntil(const QByteArray&) override { return m_port.written(); }
    void hangUp() override { m_port.loseDevice(); }

private:
    serial::FakeSerialPort m_port;
};

// Builds a new line for the row, so no buffer, setting or open state carries over from one row to
// the next. A kind other than "real" gives the fake.
std::unique_ptr<Line> MakeLine(const QString& kind) {
    if (kind == QLatin1String("real")) {
        return std::make_unique<PtyLine>();
    }
    return std::make_unique<FakeLine>();
}

// Every OnComm with what the port looked like then, and whether it came from inside one of the
// calls that the test made through call().
class Events {
public:
    struct Event {
        std::int16_t code;
        bool open;
        bool insideCall;
    };

    // m_context ties the connection to this object's lifetime. The tests declare Events after the
    // line, so it is destroyed first, and a port that still signals while it closes cannot reach a
    // dead lambda. With both in one thread the slot runs inside the emission, which is what makes
    // m_inCall meaningful.
    explicit Events(SerialPort& port) : m_port(port) {
        QObject::connect(&port, &SerialPort::OnComm, &m_context, [this] {
            // Recorded before the handler runs, because the handler may close the port and would
            // change what PortOpen says.
            m_events.append({m_port.CommEvent().value(), m_port.PortOpen().value(), m_inCall});
            if (m_handler) {
                m_handler();
            }
        });
    }
    // Marks the time during which the given call is on the stack; an event recorded then was
    // raised from within it instead of from the event loop later. The result is kept in a variable
    // until the mark is cleared, so the callable must return something other than void.
    template <typename Call> auto call(Call call) {
        m_inCall = true;
        auto result = call();
        m_inCall = false;
        return result;
    }
    void onEvent(std::function<void()> handler) { m_handler = std::move(handler); }
    int count() const { return static_cast<int>(m_events.size()); }
    int count(std::int16_t code) const {
        return static_cast<int>(std::count_if(m_events.cbegin(), m_events.cend(),
                                              [code](const Event& event) { return event.code == code; }));
    }
    // Needs at least one recorded event, so check count() first.
    const Event& last() const { return m_events.last(); }
    bool noneInsideACall() const {
        return std::none_of(m_events.cbegin(), m_events.cend(),
                            [](const Event& event) { return event.insideCall; });
    }

private:
    SerialPort& m_port;
    QObject m_context;
    QList<Event> m_events;
    bool m_inCall = false;
    std::function<void()> m_handler;
};

// A closed port has no count, which becomes -1 here. No real count equals that, so a polling
// comparison simply goes on failing instead of reading an empty value.
int Waiting(const SerialPort& port) {
    const auto count = port.InBufferCount();
    return count ? *count : -1;
}

// The period of 251 is prime and so does not line up with blocks of a power of two. Byte 4096, for
// example, is 4096 % 251 = 80 where byte 0 is 0, so a block of that size lost or repeated shows up
// in a comparison.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// Sets one property by name.
Status Set(SerialPort& port, const QString& property, const QString& value) {
    // Text that is no number, such as a Settings value, gives 0 here, which does no harm because
    // the Settings branch passes the text itself. The numeric rows stay within 16 bits, 32767
    // being the largest.
    const auto number = static_cast<std::int16_t>(value.toInt());
    if (property == QLatin1String("CommPort")) {
        return port.setCommPort(number);
    }
    if (property == QLatin1String("Settings")) {
        return port.setSettings(value);
    }
    if (property == QLatin1String("InputMode")) {
        return port.setInputMode(value.toInt());
    }
    if (property == QLatin1String("InputLen")) {
        return port.setInputLen(number);
    }
    if (property == QLatin1String("InBufferCount")) {
        return port.setInBufferCount(number);
    }
    if (property == QLatin1String("OutBufferCount")) {
        return port.setOutBufferCount(number);
    }
    if (property == QLatin1String("RThreshold")) {
        return port.setRThreshold(number);
    }
    if (property == QLatin1String("SThreshold")) {
        return port.setSThreshold(number);
    }
    // A misspelt property in a row that expects success fails the test with this reason, instead
    // of passing unnoticed.
    return Status::Fail(QStringLiteral("no such property: ") + property);
}

const char* const Kinds[] = {"real", "fake"};

// Apart from AddKindRows because Qt Test wants the columns declared before the first row:
// propertyValues_data adds three more columns between this one and its rows.
void AddKindColumn() {
    QTest::addColumn<QString>("kind");
}

void AddKindRows() {
    AddKindColumn();
    for (const char* kind : Kinds) {
        QTest::newRow(kind) << QString::fromLatin1(kind);
    }
}
} // namespace

// Tests with a matching _data slot run once for each of its rows, and so against both kinds.
// fakeDeliveredByItsCaller has none, since what it checks exists on the fake alone.
class TestPortContract : public QObject {
    Q_OBJECT

private slots:
    void propertyValues_data();
    void propertyValues();
    void closedPort_data() { AddKindRows(); }
    void closedPort();
    void receiveEvents_data() { AddKindRows(); }
    void receiveEvents();
    void thresholdOverWaitingBytes_data() { AddKindRows(); }
    void thresholdOverWaitingBytes();
    void inputTakesInputLenAtATime_data() { AddKindRows(); }
    void inputTakesInputLenAtATime();
    void overflowAndDiscard_data() { AddKindRows(); }
    void overflowAndDiscard();
    void lostDevice_data() { AddKindRows(); }
    void lostDevice();
    void handlerMayCloseThePort_data() { AddKindRows(); }
    void handlerMayCloseThePort();
    void observerSeesTheLine_data() { AddKindRows(); }
    void observerSeesTheLine();
    void fakeDeliveredByItsCaller();
};

void TestPortContract::propertyValues_data() {
    AddKindColumn();
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // Many rows sit on either side of a limit: CommPort takes 25 and refuses 26, and the data bits
    // take 5 and refuse 4. The two buffer counts accept 0, which discards, and refuse the other
    // values tried.
    const struct {
        const char* property;
        const char* value;
        bool accepted;
    } cases[] = {
        {"CommPort", "0", false},
        {"CommPort", "-1", false},
        {"CommPort", "1", true},
        {"CommPort", "13", true},
        {"CommPort", "25", true},
        {"CommPort", "26", false},
        {"CommPort", "32767", false},
        {"Settings", "9600,N,8,1", true},
        {"Settings", "19200,E,7,2", true},
        {"Settings", "2400,O,8,1", true},
        {"Settings", "4800,M,5,1", true},
        {"Settings", "300,S,6,2", true},
        {"Settings", "9600,N,8,1.5", false}, // terminal settings have no 1.5 stop bits
        {"Settings", "9600,n,8,1", false},
        {"Settings", "9600,X,8,1", false},
        {"Settings", "", false},
        {"Settings", "9600", false},
        {"Settings", "9600,N,8", false},
        {"Settings", "9600,N,8,1,0", false},
        {"Settings", "9600,N,9,1", false},
        {"Settings", "9600,N,4,1", false},
        {"Settings", "9600,N,8,3", false},
        {"Settings", " 9600,N,8,1", false},
        {"Settings", "9600 ,N,8,1", false},
        {"Settings", "0,N,8,1", false},
        {"Settings", "-9600,N,8,1", false},
        {"Settings", "abc,N,8,1", false},
        {"Settings", "9600;N;8;1", false},
        {"InputMode", "0", true},
        {"InputMode", "1", true},
        {"InputMode", "2", false},
        {"InputLen", "-1", false},
        {"InputLen", "0", true},
        {"InputLen", "9", true},
        {"InBufferCount", "0", true},
        {"InBufferCount", "1", false},
        {"OutBufferCount", "0", true},
        {"OutBufferCount", "5", false},
        {"RThreshold", "-1", false},
        {"RThreshold", "0", true},
        {"RThreshold", "9", true},
        {"SThreshold", "0", true},
        {"SThreshold", "1", false},
    };
    // Crosses the kinds with the cases, so a new case is tried on both ports without further work.
    // The kind in the row name, as in "real: CommPort=26", tells which of them failed.
    for (const char* kind : Kinds) {
        for (const auto& c : cases) {
            QTest::addRow("%s: %s=%s", kind, c.property, c.value)
                << QString::fromLatin1(kind) << QString::fromLatin1(c.property)
                << QString::fromLatin1(c.value) << c.accepted;
        }
    }
}

void TestPortContract::propertyValues() {
    QFETCH(QString, kind);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    // CommPort and Settings read back what was set, and a refused value leaves the one before.
    QVERIFY(port.setCommPort(7));
    // Neither this value nor port 7 occurs among the rows, so a value left over from before cannot
    // be mistaken for one that was just set.
    QVERIFY(port.setSettings(QStringLiteral("4800,N,8,1")));
    const Status status = Set(port, property, value);
    QVERIFY2(status.ok() == accepted, qPrintable(status.reason()));
    if (!accepted) {
        // A refusal has to name the value it refused, so that the reason is of use to whoever
        // reads it.
        QVERIFY2(status.reason().contains(value), qPrintable(status.reason()));
    }
    if (property == QLatin1String("CommPort")) {
        QCOMPARE(port.CommPort().value(), accepted ? value.toInt() : 7);
    } else if (property == QLatin1String("Settings")) {
        QCOMPARE(port.Settings().value(), accepted ? value : QStringLiteral("4800,N,8,1"));
        if (accepted) {
            // Back from port 7 to COM1, the port that the line's device stands behind; without
            // this the open would fail for a reason that has nothing to do with the settings.
            QVERIFY(port.setCommPort(1));
            QVERIFY2(port.setPortOpen(true), "accepted settings must open");
        }
    }
}

void TestPortContract::closedPort() {
    QFETCH(QString, kind);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    // While closed, reading, counting and sending fail, yet discarding and closing again succeed,
    // so a caller can clean up without asking about the state first.
    QCOMPARE(port.PortOpen().value(), false);
    QVERIFY(!port.Input());
    QVERIFY(!port.InBufferCount());
    QVERIFY(!port.Output("x"));
    QVERIFY(port.setInBufferCount(0));
    QVERIFY(port.setOutBufferCount(0));
    QVERIFY(port.setPortOpen(false));

    QVERIFY(port.setPortOpen(true));
    QVERIFY2(!port.setPortOpen(true), "a second open must fail");
    QVERIFY2(!port.setCommPort(2), "CommPort must not change while the port is open");
    // 1 is the value a new port starts with: the test has not set it, and the refused 2 must leave
    // it alone.
    QCOMPARE(port.CommPort().value(), 1);
    QCOMPARE(Waiting(port), 0);
    // On an open port with nothing waiting, Input succeeds with an empty array. That is different
    // from the failure on a closed port, which has no value at all.
    QCOMPARE(port.Input().value(), QByteArray());
    QVERIFY(port.setPortOpen(false));
    QVERIFY(!port.Input());
    QVERIFY(port.setCommPort(2));
}

void TestPortContract::receiveEvents() {
    QFETCH(QString, kind);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    Events events(port);
    QVERIFY(port.setRThreshold(3));
    QVERIFY(port.setPortOpen(true));

    QVERIFY(events.call([&] { return line->send("ab"); }));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 2, Timeout);
    RunQueued();
    // Two bytes are below the threshold of 3. The count is checked after RunQueued so that an
    // event still waiting in the loop would be caught.
    QCOMPARE(events.count(), 0);

    QVERIFY(events.call([&] { return line->send("c"); }));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, Timeout);
    QCOMPARE(events.last().code, serial::comEvReceive);
    // The bytes still wait, but nothing new arrived: no second event.
    RunQueued();
    QCOMPARE(events.count(), 1);
    // One more byte, the threshold still reached: raised again.
    QVERIFY(events.call([&] { return line->send("d"); }));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, Timeout);
    QCOMPARE(events.last().code, serial::comEvReceive);
    // The events take nothing out of the buffer: all four bytes are still there, and with InputLen
    // left as it was, one Input returns them together.
    QCOMPARE(port.Input().value(), QByteArray("abcd"));
    QVERIFY(events.noneInsideACall());

    // Threshold 0 raises nothing.
    QVERIFY(port.setRThreshold(0));
    QVERIFY(line->send("ef"));
    // The Input above emptied the buffer, so the two waiting bytes are "ef". Their arrival is
    // awaited first; otherwise the unchanged event count would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 2, Timeout);
    RunQueued();
    QCOMPARE(events.count(), 2);
}

void TestPortContract::thresholdOverWaitingBytes() {
    QFETCH(QString, kind);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    Events events(port);
    QVERIFY(port.setPortOpen(true));
    QVERIFY(line->send("wxyz"));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 4, Timeout);

    // A threshold that the waiting bytes reach already raises the event, from the event loop.
    QVERIFY(events.call([&] { return port.setRThreshold(4); }));
    // Checked before the event loop has had a turn: the setter may schedule the event but must not
    // raise it itself, or a caller would find its handler running in the middle of an assignment.
    QCOMPARE(events.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, Timeout);
    QCOMPARE(events.last().code, serial::comEvReceive);
    QVERIFY(events.noneInsideACall());
    // Set again over the same bytes, it raises again; a threshold above them raises nothing.
    QVERIFY(port.setRThreshold(2));
    // The four bytes are still unread, and 4 reaches 2, so the second event comes with no new byte
    // on the line.
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, Timeout);
    QVERIFY(port.setRThreshold(5));
    RunQueued();
    QCOMPARE(events.count(), 2);
    // Discarded before the event loop ran: no event for bytes that are gone.
    QVERIFY(port.setRThreshold(1));
    // The order is the point: the threshold of 1 is met by the four waiting bytes when it is set,
    // and the discard then takes them away before a scheduled event can run. A port that raised it
    // regardless would send its handler to an empty buffer.
    QVERIFY(port.setInBufferCount(0));
    RunQueued();
    QCOMPARE(events.count(), 2);
}

void TestPortContract::inputTakesInputLenAtATime() {
    QFETCH(QString, kind);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    QVERIFY(port.setInputLen(3));
    QVERIFY(port.setPortOpen(true));
    QVERIFY(line->send("ABCDE"));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 5, Timeout);
    QCOMPARE(port.Input().value(), QByteArray("ABC"));
    QCOMPARE(Waiting(port), 2);
    // Two bytes are left where InputLen asks for three: Input returns the short rest and does not
    // wait for more.
    QCOMPARE(port.Input().value(), QByteArray("DE"));
    QCOMPARE(port.Input().value(), QByteArray());
}

void TestPortContract::overflowAndDiscard() {
    QFETCH(QString, kind);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    Events events(port);
    QVERIFY(port.setPortOpen(true));
    const QByteArray flood = Pattern(serial::ReceiveBufferSize + 1000);
    // Sent outside call() because a flood this size can fill the pseudo-terminal; send() then runs
    // the event loop, and an event raised during it would be a proper one.
    QVERIFY(line->send(flood));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEventRxOver), 1, Timeout);
    // Exactly full: of the 1000 bytes over the bound none is kept, and the overflow has not
    // emptied the buffer.
    QCOMPARE(Waiting(port), serial::ReceiveBufferSize);
    // The first bytes are kept, the ones beyond the bound dropped; one event for the overflow.
    QVERIFY(line->send(Pattern(100)));
    RunQueued();
    // Had the later 100 bytes pushed out older ones, the content would differ while the count
    // stayed the same, so the bytes themselves are compared.
    QCOMPARE(port.Input().value(), flood.first(serial::ReceiveBufferSize));
    QCOMPARE(events.count(serial::comEventRxOver), 1);

    // The Input above made room, so the port must take bytes again after an overflow without being
    // reopened.
    QVERIFY(line->send("waiting"));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 7, Timeout);
    QVERIFY(port.setInBufferCount(0));
    QCOMPARE(Waiting(port), 0);
    QVERIFY(line->send("new"));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 3, Timeout);
    // Nothing of "waiting" may be left in front; the discard takes all seven bytes, not just the
    // count.
    QCOMPARE(port.Input().value(), QByteArray("new"));
    // Counts events of all kinds: RThreshold was not set here, so the overflow is the one event of
    // the whole test.
    QCOMPARE(events.count(), 1);
    QVERIFY(events.noneInsideACall());
}

void TestPortContract::lostDevice() {
    QFETCH(QString, kind);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    Events events(port);
    QVERIFY(port.setRThreshold(1));
    QVERIFY(port.setPortOpen(true));
    // The lambda returns true merely because call() needs a result to hand back.
    events.call([&] {
        line->hangUp();
        return true;
    });
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEventDeviceLost), 1, Timeout);
    // Taken from the snapshot made inside the slot, while the next line asks again afterwards;
    // together they show that the port closes before it reports the loss and stays closed.
    QCOMPARE(events.last().open, false); // closed already when the handler runs
    QCOMPARE(port.PortOpen().value(), false);
    QVERIFY(!port.Output("x"));
    QVERIFY(!port.Input());
    RunQueued();
    // One loss gives one event, and with RThreshold at 1 the hang-up must not pass for received
    // data either.
    QCOMPARE(events.count(), 1);
    QVERIFY(events.noneInsideACall());
}

void TestPortContract::handlerMayCloseThePort() {
    QFETCH(QString, kind);
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    Events events(port);
    // A failing check in here returns from the lambda alone, so the test goes on below, but the
    // failure is still recorded. The handler closes the port from inside the port's own signal, so
    // the port has to cope with being closed before its emission has returned.
    events.onEvent([&] {
        QCOMPARE(port.Input().value(), QByteArray("xyz"));
        QVERIFY(port.setPortOpen(false));
    });
    QVERIFY(port.setRThreshold(3));
    QVERIFY(port.setPortOpen(true));
    QVERIFY(line->send("xyz"));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, Timeout);
    // The far end may still send after the close; the port must not pick the bytes up or raise an
    // event for them.
    QVERIFY(line->send("more"));
    RunQueued();
    QCOMPARE(events.count(), 1);
    QCOMPARE(port.PortOpen().value(), false);
    QVERIFY(port.setPortOpen(true)); // and it opens again
}

void TestPortContract::observerSeesTheLine() {
    QFETCH(QString, kind);
    LineLog log; // outlives the port, which reports its closing when it goes
    const std::unique_ptr<Line> line = MakeLine(kind);
    SerialPort& port = line->port();
    // Set before opening, since the opening is itself the first thing the observer is told.
    port.setLineObserver(&log);
    QVERIFY(port.setPortOpen(true));
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().first().kind, LineLog::Kind::Opened);
    QCOMPARE(log.entries().first().device, line->device());
    // The settings a new port starts with, as the test has set none.
    QCOMPARE(log.entries().first().settings, QStringLiteral("9600,N,8,1"));

    // Contains zero bytes, so a path that treated the data as a C string would cut it after the
    // second byte.
    const QByteArray request = QByteArray::fromHex("010300000002C40B");
    QVERIFY(port.Output(request));
    QCOMPARE(log.bytes(LineLog::Kind::Sent), request);
    QCOMPARE(line->receivedUntil(request), request);

    // Received as they arrive: kept, dropped beyond the buffer, or discarded.
    const QByteArray flood = Pattern(serial::ReceiveBufferSize + 10);
    QVERIFY(line->send(flood));
    // The log's total is awaited instead of InBufferCount, which stops at the buffer's size and
    // could not show that the last ten bytes came in.
    QTRY_COMPARE_WITH_TIMEOUT(log.received(), flood.size(), Timeout);
    // Empties the full buffer, so that "reply" is received into free space. What the log has
    // already recorded stays: the comparison below expects the whole flood followed by the reply.
    QVERIFY(port.setInBufferCount(0));
    QVERIFY(line->send("reply"));
    QTRY_COMPARE_WITH_TIMEOUT(log.received(), flood.size() + 5, Timeout);
    QCOMPARE(log.bytes(LineLog::Kind::Received), flood + "reply");

    // Changing the settings of an open port is reported as another Opened entry with the new
    // settings, so a reader of the log knows which ones applied to the bytes that follow.
    QVERIFY(port.setSettings(QStringLiteral("19200,N,8,2")));
    QCOMPARE(log.entries().last().kind, LineLog::Kind::Opened);
    QCOMPARE(log.entries().last().settings, QStringLiteral("19200,N,8,2"));
    QVERIFY(port.setPortOpen(false));
    QCOMPARE(log.entries().last().kind, LineLog::Kind::Closed);
    QVERIFY(port.setPortOpen(false));
    // Closing a closed port succeeds but is not reported again.
    QCOMPARE(log.count(LineLog::Kind::Closed), 1);
    QVERIFY(log.timesRise());
    port.setLineObserver(nullptr);
}

// A caller that stands in for the event loop (the fuzzer) has the fake's events only when it asks,
// in the order the event loop would have them.
void TestPortContract::fakeDeliveredByItsCaller() {
    serial::FakeSerialPort port;
    // Set before the first byte or event, so that nothing has gone to the event loop by the time
    // its silence is checked.
    port.setCallerDelivers(true);
    Events events(port);
    QVERIFY(port.setRThreshold(2));
    QVERIFY(port.setPortOpen(true));
    QVERIFY(!port.deliverDue());
    port.deliver("a");
    QVERIFY(!port.deliverDue()); // below the threshold
    port.raiseEvent(serial::comEventFrame);
    // Now 1 + 1 bytes reach the threshold of 2, which makes a receive event due behind the frame
    // event raised just before.
    port.deliver("b");
    RunQueued();
    QCOMPARE(events.count(), 0); // nothing was posted to the event loop
    QVERIFY(port.deliverDue());
    // A single deliverDue() hands over both events. The receive event comes last, so they keep the
    // order in which they became due.
    QCOMPARE(events.count(), 2);
    QCOMPARE(events.count(serial::comEventFrame), 1);
    QCOMPARE(events.last().code, serial::comEvReceive);
    QVERIFY(!port.deliverDue());
    // Delivering the events has left the bytes in place for Input, as on a port driven by the
    // event loop.
    QCOMPARE(port.Input().value(), QByteArray("ab"));
}

// Provides a QCoreApplication without a GUI, which is enough for the event loop these tests depend
// on and lets them run where there is no display.
QTEST_GUILESS_MAIN(TestPortContract)
#include "tst_portcontract.moc"
