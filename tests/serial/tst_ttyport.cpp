// The serial component over real pseudo-terminals: the test holds the master side, the component
// opens the slave through VT28C71_PORTS as COM1.

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <thread>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "serial/portholder.h"
#include "serial/portmap.h"
#include "serial/ttydevice.h"
#include "serial/ttyport.h"
#include "tests/serial/ptypair.h"
#include "tests/support/holdingprocess.h"
#include "tests/support/linelog.h"

using serial::TtyPort;
using testsupport::HoldingProcess;
using testsupport::LineLog;
using testsupport::PtyPair;

namespace {
constexpr int Timeout = 20000; // generous: CI runs loaded and under AddressSanitizer

// Every OnComm of a port, with what the port looked like while the event was delivered.
class EventLog {
public:
    struct Event {
        std::int16_t code;
        bool open;
    };

    explicit EventLog(TtyPort& port) {
        QObject::connect(&port, &serial::SerialPort::OnComm, &m_context, [this, &port] {
            m_events.append({port.CommEvent().value(), port.PortOpen().value()});
        });
    }
    int count() const { return static_cast<int>(m_events.size()); }
    int count(std::int16_t code) const {
        return static_cast<int>(std::count_if(m_events.cbegin(), m_events.cend(),
                                              [code](const Event& event) { return event.code == code; }));
    }
    const QList<Event>& events() const { return m_events; }

private:
    QObject m_context;
    QList<Event> m_events;
};

int Waiting(const TtyPort& port) {
    const auto count = port.InBufferCount();
    return count ? *count : -1;
}

// Lets every event that is already queued run, so that a test can see that none was raised.
void DeliverQueued() {
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
    }
}

QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

speed_t OutputSpeed(const termios& settings) {
    return ::cfgetospeed(&settings);
}

} // namespace

Q_DECLARE_METATYPE(HoldingProcess::Way)
Q_DECLARE_METATYPE(serial::HoldWay)
Q_DECLARE_METATYPE(serial::OpenFailure::Kind)

class TestTtyPort : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void propertiesSetWhileClosedHoldOnceOpen();
    void settingsSetWhileOpenAreApplied();

    void inputTakesEveryWaitingByte();
    void inBufferCountDiscardsWaitingBytes();
    void outBufferCountDiscardsUnsentBytes();
    void outputToAFullDeviceKeepsOrder();
    void overflowKeepsTheBufferAtItsBound();

    void openFailsOnWhatIsNoSerialPort_data();
    void openFailsOnWhatIsNoSerialPort();
    void openFailsOnANumberWithoutDevice();
    void openFailsWhileHeld_data();
    void openFailsWhileHeld();
    void openFailsWhileAnotherProgramHolds_data();
    void openFailsWhileAnotherProgramHolds();
    void ownOpenMakesLaterOpenersFail();
    void openersAtTheSameMomentOneWins_data();
    void openersAtTheSameMomentOneWins();
    void openerThatGivesUpIsWaitedFor();
    void lockFileWhileOpen();
    void holderKnownOnlyByItsLock_data();
    void holderKnownOnlyByItsLock();
    void lockFolderTraps_data();
    void lockFolderTraps();
    void openWithoutPermissionSaysWhatToDo();

    void hangUpLosesTheDevice_data();
    void hangUpLosesTheDevice();
    void handlerMayCloseOrDeleteThePort_data();
    void handlerMayCloseOrDeleteThePort();
    void discardingWhileBytesArriveKeepsThePort_data();
    void discardingWhileBytesArriveKeepsThePort();
    void secondReaderOnTheLineIsNoFault();

    void lineErrorEvents_data();
    void lineErrorEvents();

    void observerSeesEveryByteBothWays();

private:
    std::unique_ptr<PtyPair> m_pty;
};

void TestTtyPort::init() {
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->ok());
    qputenv("VT28C71_PORTS", QFile::encodeName(m_pty->slavePath()));
}

void TestTtyPort::cleanup() {
    m_pty.reset();
    qunsetenv("VT28C71_PORTS");
}

void TestTtyPort::propertiesSetWhileClosedHoldOnceOpen() {
    TtyPort port;
    EventLog events(port);
    QVERIFY(port.setCommPort(1));
    QVERIFY(port.setSettings(QStringLiteral("19200,E,7,2")));
    QVERIFY(port.setInputMode(1));
    QVERIFY(port.setInputLen(3));
    QVERIFY(port.setRThreshold(5));
    QVERIFY(port.setSThreshold(0));
    QVERIFY(port.setInBufferCount(0));
    QVERIFY(port.setOutBufferCount(0));
    QCOMPARE(port.PortOpen().value(), false);

    QVERIFY2(port.setPortOpen(true), qPrintable(port.setPortOpen(true).reason()));
    QCOMPARE(port.PortOpen().value(), true);
    QCOMPARE(port.CommPort().value(), 1);
    QCOMPARE(port.Settings().value(), QStringLiteral("19200,E,7,2"));
    QCOMPARE(port.devicePath(), m_pty->slavePath());
    // A pseudo-terminal keeps the speed and the stop bits; it always reads 8 data bits, no parity.
    const termios line = m_pty->slaveSettings();
    QCOMPARE(OutputSpeed(line), speed_t{B19200});
    QVERIFY(line.c_cflag & CSTOPB);
    QVERIFY2(!port.setCommPort(2), "CommPort must not change while the port is open");
    QCOMPARE(port.CommPort().value(), 1);

    // RThreshold 5 and InputLen 3 hold: one event for five bytes, Input takes three at a time.
    QVERIFY(m_pty->write("ABCDE"));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEvReceive), 1, Timeout);
    QCOMPARE(port.Input().value(), QByteArray("ABC"));
    QCOMPARE(port.Input().value(), QByteArray("DE"));
    QCOMPARE(port.Input().value(), QByteArray());

    QVERIFY(port.Output(QByteArray("\x01\x03\x00\x00\x00\x02\xC4\x0B", 8)));
    QCOMPARE(m_pty->readUntilEnding("\xC4\x0B"), QByteArray("\x01\x03\x00\x00\x00\x02\xC4\x0B", 8));

    QVERIFY(port.setPortOpen(false));
    QCOMPARE(port.PortOpen().value(), false);
    QVERIFY(!port.Output("x"));
    QVERIFY(!port.Input());
}

void TestTtyPort::settingsSetWhileOpenAreApplied() {
    TtyPort port;
    QVERIFY(port.setPortOpen(true));
    QCOMPARE(OutputSpeed(m_pty->slaveSettings()), speed_t{B9600});

    QVERIFY(!(m_pty->slaveSettings().c_cflag & CSTOPB));

    QVERIFY(port.setSettings(QStringLiteral("2400,O,8,2")));
    const termios line = m_pty->slaveSettings();
    QCOMPARE(OutputSpeed(line), speed_t{B2400});
    QVERIFY(line.c_cflag & CSTOPB);

    const serial::Status refused = port.setSettings(QStringLiteral("4800,O,8"));
    QVERIFY(!refused);
    QVERIFY(refused.reason().contains(QStringLiteral("4800,O,8")));
    QCOMPARE(port.Settings().value(), QStringLiteral("2400,O,8,2"));
    QCOMPARE(OutputSpeed(m_pty->slaveSettings()), speed_t{B2400});
}

void TestTtyPort::inputTakesEveryWaitingByte() {
    TtyPort port;
    QVERIFY(port.setInputLen(0));
    QVERIFY(port.setPortOpen(true));
    const QByteArray sent = Pattern(1000);
    QVERIFY(m_pty->write(sent.first(300)));
    QVERIFY(m_pty->write(sent.sliced(300)));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 1000, Timeout);
    QCOMPARE(port.Input().value(), sent);
    QCOMPARE(Waiting(port), 0);
}

void TestTtyPort::inBufferCountDiscardsWaitingBytes() {
    TtyPort port;
    QVERIFY(port.setPortOpen(true));
    QVERIFY(m_pty->write("waiting"));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 7, Timeout);
    QVERIFY(port.setInBufferCount(0));
    QCOMPARE(Waiting(port), 0);
    QVERIFY(!port.setInBufferCount(1));

    // Bytes the system holds that have not been read yet (the event loop has not run since they
    // were written) go as well: only what comes after the discard is received.
    QVERIFY(m_pty->write("old"));
    QVERIFY(port.setInBufferCount(0));
    QVERIFY(m_pty->write("new"));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 3, Timeout);
    DeliverQueued();
    QCOMPARE(port.Input().value(), QByteArray("new"));
}

void TestTtyPort::outBufferCountDiscardsUnsentBytes() {
    TtyPort port;
    QVERIFY(port.setPortOpen(true));
    // Far more than the pseudo-terminal takes at once, and the event loop has not run to send it.
    const QByteArray unsent(256 * 1024, 'u');
    QVERIFY(port.Output(unsent));
    QVERIFY(port.setOutBufferCount(0));
    QVERIFY(!port.setOutBufferCount(1));
    QVERIFY(port.Output("END"));
    const QByteArray received = m_pty->readUntilEnding("END");
    QVERIFY(received.endsWith("END"));
    QVERIFY2(received.size() < unsent.size(), qPrintable(QString::number(received.size())));
}

void TestTtyPort::outputToAFullDeviceKeepsOrder() {
    // The far end reads nothing for a while: the first output fills the device, later ones wait
    // behind it, and every byte arrives once, in order.
    TtyPort port;
    EventLog events(port);
    QVERIFY(port.setPortOpen(true));
    QByteArray expected;
    for (int i = 0; i < 4; ++i) {
        const QByteArray part = Pattern(64 * 1024 + i);
        QVERIFY(port.Output(part));
        expected += part;
    }
    QVERIFY(port.Output("END"));
    expected += "END";
    QCOMPARE(port.PortOpen().value(), true);
    QCOMPARE(m_pty->readUntilEnding("END"), expected);
    DeliverQueued();
    QCOMPARE(events.count(), 0);
}

void TestTtyPort::overflowKeepsTheBufferAtItsBound() {
    TtyPort port;
    EventLog events(port);
    QVERIFY(port.setRThreshold(0));
    QVERIFY(port.setPortOpen(true));

    const QByteArray sent = Pattern(TtyPort::ReceiveBufferSize + 1000);
    QVERIFY(m_pty->write(sent));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEventRxOver), 1, Timeout);
    QCOMPARE(Waiting(port), TtyPort::ReceiveBufferSize);
    // The first bytes are kept, the ones beyond the bound dropped.
    QCOMPARE(port.Input().value(), sent.first(TtyPort::ReceiveBufferSize));

    // A flood: one event for the whole overflow, the buffer stays at its bound, and the port
    // receives normally once the buffer is emptied.
    QVERIFY(m_pty->write(Pattern(256 * 1024)));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), TtyPort::ReceiveBufferSize, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEventRxOver), 2, Timeout);
    QVERIFY(port.setInBufferCount(0));
    QVERIFY(m_pty->write("after"));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 5, Timeout);
    QCOMPARE(port.Input().value(), QByteArray("after"));
    DeliverQueued();
    QCOMPARE(events.count(serial::comEventRxOver), 2);
    QCOMPARE(events.count(), 2);
}

void TestTtyPort::openFailsOnWhatIsNoSerialPort_data() {
    using Kind = serial::OpenFailure::Kind;
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // the system's reason that the failure carries
    QTest::addColumn<Kind>("failure");
    QTest::newRow("missing") << "missing" << qt_error_string(ENOENT) << Kind::NoDevice;
    QTest::newRow("regular file") << "file" << qt_error_string(ENOTTY) << Kind::NotASerialDevice;
    QTest::newRow("directory") << "directory" << qt_error_string(EISDIR) << Kind::NotASerialDevice;
    QTest::newRow("/dev/null") << "null" << qt_error_string(ENOTTY) << Kind::NotASerialDevice;
}

void TestTtyPort::openFailsOnWhatIsNoSerialPort() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QFETCH(serial::OpenFailure::Kind, failure);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1'000'000'000);
    QString path;
    if (kind == QLatin1String("missing")) {
        path = scratch.filePath(QStringLiteral("absent"));
    } else if (kind == QLatin1String("file")) {
        path = scratch.filePath(QStringLiteral("port"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(past, QFileDevice::FileModificationTime));
    } else if (kind == QLatin1String("directory")) {
        path = scratch.filePath(QStringLiteral("folder"));
        QVERIFY(QDir(scratch.path()).mkdir(QStringLiteral("folder")));
    } else {
        path = QStringLiteral("/dev/null");
    }
    const QFileInfo before(path);
    qputenv("VT28C71_PORTS", QFile::encodeName(path));

    TtyPort port;
    EventLog events(port);
    const serial::Status opened = port.setPortOpen(true);
    QVERIFY(!opened);
    QVERIFY2(opened.reason().contains(reason), qPrintable(opened.reason()));
    QVERIFY2(opened.reason().startsWith(QStringLiteral("COM1 (%1)").arg(path)), qPrintable(opened.reason()));
    QVERIFY(port.openFailure());
    QCOMPARE(port.openFailure()->kind, failure);
    QCOMPARE(port.openFailure()->device, path);
    QCOMPARE(port.openFailure()->system, reason);
    QCOMPARE(port.PortOpen().value(), false);
    DeliverQueued();
    QCOMPARE(events.count(), 0);

    const QFileInfo after(path);
    QCOMPARE(after.exists(), before.exists());
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        QCOMPARE(after.lastModified(), past);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(path).isEmpty());
        QCOMPARE(after.lastModified(), before.lastModified());
    }
}

void TestTtyPort::openFailsOnANumberWithoutDevice() {
    const qsizetype known = serial::CurrentPorts().size();
    if (known >= TtyPort::HighestPortNumber) {
        QSKIP("every port number has a device on this machine");
    }
    TtyPort port;
    QVERIFY(port.setCommPort(static_cast<std::int16_t>(known + 1)));
    const serial::Status opened = port.setPortOpen(true);
    QVERIFY(!opened);
    QVERIFY2(opened.reason().contains(qt_error_string(ENOENT)), qPrintable(opened.reason()));
    QCOMPARE(port.PortOpen().value(), false);
    // The mapping is read afresh at the open: once the number has a device, it opens.
    PtyPair second;
    QVERIFY(second.ok());
    QStringList paths(known, QStringLiteral("/nonexistent"));
    paths.append(second.slavePath());
    qputenv("VT28C71_PORTS", QFile::encodeName(paths.join(QLatin1Char(':'))));
    QVERIFY2(port.setPortOpen(true), qPrintable(port.setPortOpen(true).reason()));
}

void TestTtyPort::openFailsWhileHeld_data() {
    QTest::addColumn<bool>("throughSymlink");
    QTest::newRow("another component") << false;
    QTest::newRow("another component through a symlink") << true;
}

// A second component of the same program: the first one's lock and exclusive mode keep it out.
void TestTtyPort::openFailsWhileHeld() {
    QFETCH(bool, throughSymlink);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString link = scratch.filePath(QStringLiteral("sensor"));
    QVERIFY(QFile::link(m_pty->slavePath(), link));
    // COM1 is the pseudo-terminal, COM2 the same device through a symlink.
    qputenv("VT28C71_PORTS", QFile::encodeName(m_pty->slavePath() + QLatin1Char(':') + link));

    TtyPort first;
    QVERIFY(first.setSettings(QStringLiteral("19200,N,8,1")));
    QVERIFY(first.setPortOpen(true));
    const termios held = m_pty->slaveSettings();

    TtyPort second;
    QVERIFY(second.setCommPort(throughSymlink ? 2 : 1));
    const serial::Status opened = second.setPortOpen(true);
    QVERIFY2(!opened, "a held port must not open");
    QVERIFY2(opened.reason().contains(qt_error_string(EBUSY)), qPrintable(opened.reason()));
    QCOMPARE(second.PortOpen().value(), false);
    // The failed open neither changed the holder's line settings nor sent anything.
    const termios now = m_pty->slaveSettings();
    QCOMPARE(now.c_cflag, held.c_cflag);
    QCOMPARE(OutputSpeed(now), OutputSpeed(held));
    QCOMPARE(m_pty->readNow(), QByteArray());
    QCOMPARE(first.PortOpen().value(), true);
    QVERIFY(first.Output("still mine"));
    QCOMPARE(m_pty->readUntilEnding("mine"), QByteArray("still mine"));

    // Once the holder lets go, the same open succeeds.
    QVERIFY(first.setPortOpen(false));
    QVERIFY2(second.setPortOpen(true), qPrintable(second.setPortOpen(true).reason()));
}

void TestTtyPort::openFailsWhileAnotherProgramHolds_data() {
    using serial::HoldWay;
    QTest::addColumn<HoldingProcess::Way>("way");
    QTest::addColumn<bool>("opens");   // not held: it opens
    QTest::addColumn<HoldWay>("held"); // how the failure says it is held
    QTest::addColumn<bool>("stale");   // the holder is gone before the open
    using Way = HoldingProcess::Way;
    QTest::newRow("plain reader, no lock") << Way::Reader << false << HoldWay::OpenDescriptor << false;
    QTest::newRow("exclusive mode") << Way::Exclusive << false << HoldWay::ExclusiveMode << false;
    QTest::newRow("advisory lock") << Way::AdvisoryLock << false << HoldWay::AdvisoryLock << false;
    QTest::newRow("record lock") << Way::RecordLock << false << HoldWay::AdvisoryLock << false;
    QTest::newRow("lock file") << Way::LockFile << false << HoldWay::LockFile << false;
    QTest::newRow("stale lock file") << Way::LockFile << true << HoldWay::LockFile << true;
    // Left set by a program that is gone: the kernel keeps it on a pseudo-terminal whose master stays
    // open, and refuses an unprivileged open; a privileged one finds nobody holding the port.
    QTest::newRow("stale exclusive mode") << Way::Exclusive << true << HoldWay::ExclusiveMode << true;
    // The line's other end, holding the slave open too: no competitor.
    QTest::newRow("owner of the pseudo-terminal") << Way::OwnPty << true << HoldWay::OpenDescriptor << false;
}

void TestTtyPort::openFailsWhileAnotherProgramHolds() {
    QFETCH(HoldingProcess::Way, way);
    QFETCH(bool, opens);
    QFETCH(serial::HoldWay, held);
    QFETCH(bool, stale);
    const char* name = "other-program";
    HoldingProcess holder(way, m_pty->slavePath(), name);
    if (way == HoldingProcess::Way::LockFile && !holder.holding()) {
        QSKIP("no lock file can be written in /run/lock here");
    }
    QVERIFY(holder.holding());
    const pid_t pid = holder.pid();
    if (way == HoldingProcess::Way::OwnPty) {
        qputenv("VT28C71_PORTS", QFile::encodeName(holder.ptyPath()));
    }
    if (stale) {
        holder.die();
        if (way == HoldingProcess::Way::Exclusive && ::geteuid() != 0) {
            QSKIP("only a privileged open passes a stale exclusive mode");
        }
    }
    const termios before = m_pty->slaveSettings();

    TtyPort port;
    const serial::Status opened = port.setPortOpen(true);
    if (opens) {
        QVERIFY2(opened, qPrintable(opened.reason()));
        QVERIFY(!port.openFailure());
        if (way == HoldingProcess::Way::LockFile) {
            // A stale lock file of another convention goes, as it would keep its programs out.
            QVERIFY2(!QFile::exists(holder.lockFile()), qPrintable(holder.lockFile()));
        }
        return;
    }
    QVERIFY2(!opened, "a held port must not open");
    QCOMPARE(port.PortOpen().value(), false);
    QVERIFY2(opened.reason().contains(qt_error_string(EBUSY)), qPrintable(opened.reason()));
    QVERIFY2(!opened.reason().contains(QLatin1Char('\n')), "one line, for the command line too");
    QVERIFY(port.openFailure());
    QCOMPARE(port.openFailure()->kind, serial::OpenFailure::Kind::Held);
    QCOMPARE(port.openFailure()->holder->pid, static_cast<long>(pid));
    QCOMPARE(port.openFailure()->holder->name, QLatin1String(name));
    QCOMPARE(port.openFailure()->holder->way, held);
    if (way == HoldingProcess::Way::LockFile) {
        QCOMPARE(port.openFailure()->holder->lockFile, holder.lockFile());
    }
    // Nothing went out, and the line settings are the holder's still.
    QCOMPARE(m_pty->readNow(), QByteArray());
    const termios after = m_pty->slaveSettings();
    QCOMPARE(after.c_cflag, before.c_cflag);
    QCOMPARE(OutputSpeed(after), OutputSpeed(before));

    holder.release();
    QVERIFY2(port.setPortOpen(true), qPrintable(port.setPortOpen(true).reason()));
    QVERIFY(!port.openFailure());
}

void TestTtyPort::holderKnownOnlyByItsLock_data() {
    QTest::addColumn<HoldingProcess::Way>("way");
    QTest::newRow("flock") << HoldingProcess::Way::AdvisoryLock;
    QTest::newRow("fcntl record lock") << HoldingProcess::Way::RecordLock;
}

// A user who may not look into the holder's descriptors (root's, here, seen by "nobody") still finds
// it by the lock it holds on the device node, as /proc/locks lists every process's locks.
void TestTtyPort::holderKnownOnlyByItsLock() {
    QFETCH(HoldingProcess::Way, way);
    if (::geteuid() != 0) {
        QSKIP("needs root, to look as another user at a process of root");
    }
    HoldingProcess holder(way, m_pty->slavePath(), "locking-one");
    QVERIFY(holder.holding());
    int result[2];
    QVERIFY(::pipe(result) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        (void)!::setgroups(0, nullptr);
        (void)!::setgid(65534);
        (void)!::setuid(65534);
        bool unseen = false;
        const std::optional<serial::PortHolder> found = serial::FindPortHolder(m_pty->slavePath(), &unseen);
        const QByteArray answer = QByteArray(unseen ? "unseen " : "seen ") +
                                  QByteArray::number(found ? static_cast<qlonglong>(found->pid) : -1) + ' ' +
                                  QByteArray::number(found ? int(found->way) : -1);
        (void)!::write(result[1], answer.constData(), static_cast<size_t>(answer.size()));
        ::_exit(0);
    }
    ::close(result[1]);
    QByteArray answer;
    char chunk[256];
    for (ssize_t size = 0; (size = ::read(result[0], chunk, sizeof chunk)) > 0;) {
        answer.append(chunk, size);
    }
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);
    QCOMPARE(answer, "unseen " + QByteArray::number(holder.pid()) + ' ' +
                         QByteArray::number(int(serial::HoldWay::AdvisoryLock)));
}

void TestTtyPort::lockFolderTraps_data() {
    QTest::addColumn<bool>("fifo"); // else a symlink to the device itself
    QTest::newRow("a FIFO, whose open would wait for a writer") << true;
    QTest::newRow("a symlink to the device, which would be opened and read") << false;
}

// The lock folder is writable by every user. Something else than a lock file under a lock file's
// name (a FIFO, whose open would wait for ever, or a symlink to the device, which would be read) is
// not opened: the open refuses at once and names it, and once it is gone the port opens with the bytes
// that waited still there.
void TestTtyPort::lockFolderTraps() {
    QFETCH(bool, fifo);
    const QString trap = HoldingProcess::LockFilePath(m_pty->slavePath());
    const QByteArray native = QFile::encodeName(trap);
    const bool made = fifo ? ::mkfifo(native.constData(), 0666) == 0 : QFile::link(m_pty->slavePath(), trap);
    if (!made) {
        QSKIP("nothing can be made in /run/lock here");
    }
    auto removeTrap = qScopeGuard([&] { QFile::remove(trap); });
    QVERIFY(m_pty->write("waiting"));
    TtyPort port;
    const serial::Status refused = port.setPortOpen(true);
    QVERIFY2(!refused, "the lock file's name is taken");
    QVERIFY(port.openFailure() && port.openFailure()->holder);
    QCOMPARE(port.openFailure()->holder->way, serial::HoldWay::LockFile);
    QCOMPARE(port.openFailure()->holder->lockFile, trap);

    removeTrap.dismiss();
    QVERIFY(QFile::remove(trap));
    const serial::Status opened = port.setPortOpen(true);
    QVERIFY2(opened, qPrintable(opened.reason()));
    QVERIFY(port.setRThreshold(7));
    QTRY_COMPARE_WITH_TIMEOUT(Waiting(port), 7, Timeout);
    QCOMPARE(port.Input().value(), QByteArray("waiting"));
}

void TestTtyPort::ownOpenMakesLaterOpenersFail() {
    QCOMPARE(testsupport::OpenErrorElsewhere(m_pty->slavePath()), 0);
    TtyPort port;
    QVERIFY(port.setPortOpen(true));
    QCOMPARE(testsupport::OpenErrorElsewhere(m_pty->slavePath()), EBUSY);
    // Closed, the port is free again, also for this program's own next open (the pseudo-terminal
    // lives on while its master is open, and so would its exclusive mode).
    QVERIFY(port.setPortOpen(false));
    QCOMPARE(testsupport::OpenErrorElsewhere(m_pty->slavePath()), 0);
    QVERIFY(port.setPortOpen(true));
}

// In another process without the rights to the device: the reason names the group to join.
void TestTtyPort::openersAtTheSameMomentOneWins_data() {
    QTest::addColumn<int>("openers");
    QTest::addColumn<bool>("unprivileged"); // else as the test runs, root in CI (no exclusive mode then)
    for (const int openers : {2, 3, 5}) {
        QTest::addRow("%d programs", openers) << openers << false;
    }
    if (::geteuid() == 0) {
        QTest::newRow("3 unprivileged programs") << 3 << true;
    }
}

// Programs that open one free port at the same moment: exactly one gets it, and each of the others
// is refused and names that one.
void TestTtyPort::openersAtTheSameMomentOneWins() {
    QFETCH(int, openers);
    QFETCH(bool, unprivileged);
    const QByteArray slave = QFile::encodeName(m_pty->slavePath());
    if (unprivileged) {
        QVERIFY(::chmod(slave.constData(), 0666) == 0);
    }
    int start[2];
    int release[2];
    int results[2];
    QVERIFY(::pipe(start) == 0 && ::pipe(release) == 0 && ::pipe(results) == 0);
    QList<pid_t> children;
    for (int i = 0; i < openers; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(start[1]);
            ::close(release[1]);
            ::close(results[0]);
            ::close(m_pty->masterDescriptor()); // each a competitor, none the line's other end
            if (unprivileged) {
                (void)!::setgroups(0, nullptr);
                (void)!::setgid(65534);
                (void)!::setuid(65534);
            }
            char go = 0;
            (void)!::read(start[0], &go, 1); // all wait here until the write end closes
            serial::DeviceClaim claim;
            const serial::Status claimed = claim.acquire(m_pty->slavePath());
            const long holder =
                claim.failure() && claim.failure()->holder ? claim.failure()->holder->pid : -1;
            // One line each, shorter than a pipe's atomic write: "<pid> <ok|held> <holder pid>".
            const QByteArray line = QByteArray::number(::getpid()) + (claimed ? " ok " : " held ") +
                                    QByteArray::number(static_cast<qlonglong>(holder)) + '\n';
            (void)!::write(results[1], line.constData(), static_cast<size_t>(line.size()));
            (void)!::read(release[0], &go, 1); // the winner holds the port until the test has looked
            ::_exit(0);
        }
        children.append(child);
    }
    ::close(start[0]);
    ::close(release[0]);
    ::close(results[1]);
    ::close(start[1]); // go
    QByteArray answers;
    char chunk[256];
    while (answers.count('\n') < openers) {
        const ssize_t size = ::read(results[0], chunk, sizeof chunk);
        if (size <= 0) {
            break;
        }
        answers.append(chunk, size);
    }
    ::close(release[1]);
    ::close(results[0]);
    for (const pid_t child : children) {
        ::waitpid(child, nullptr, 0);
    }
    if (unprivileged) {
        (void)::chmod(slave.constData(), 0620);
    }
    QStringList winners;
    QList<long> named;
    for (const QByteArray& line : answers.trimmed().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        QCOMPARE(fields.size(), 3);
        if (fields.at(1) == "ok") {
            winners.append(QString::fromLatin1(fields.at(0)));
        } else {
            named.append(fields.at(2).toLong());
        }
    }
    QVERIFY2(winners.size() == 1, answers.constData());
    QCOMPARE(named.size(), openers - 1);
    for (const long pid : named) {
        QVERIFY2(QString::number(pid) == winners.first(), answers.constData());
    }
}

// A program that has the port open without any claim, and closes it a moment later (as one that
// opened at the same moment does once it finds the claim taken), does not keep the port from
// opening; one that keeps it open does (openFailsWhileAnotherProgramHolds).
void TestTtyPort::openerThatGivesUpIsWaitedFor() {
    int opened[2];
    QVERIFY(::pipe(opened) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(opened[0]);
        ::close(m_pty->masterDescriptor()); // not the line's other end: a competitor
        const int descriptor =
            ::open(QFile::encodeName(m_pty->slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        (void)!::write(opened[1], descriptor >= 0 ? "y" : "n", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ::_exit(0);
    }
    ::close(opened[1]);
    char answer = 0;
    QCOMPARE(::read(opened[0], &answer, 1), ssize_t(1));
    ::close(opened[0]);
    QCOMPARE(answer, 'y');
    TtyPort port;
    const serial::Status open = port.setPortOpen(true);
    ::waitpid(child, nullptr, 0);
    QVERIFY2(open, qPrintable(open.reason()));
}

// The open takes a lock file of the UUCP form for the device, which another program of that
// convention sees, and the close removes it.
void TestTtyPort::lockFileWhileOpen() {
    const QString lockFile = QStringLiteral("/run/lock/LCK..") +
                             QFileInfo(QFileInfo(m_pty->slavePath()).canonicalFilePath()).fileName();
    QFile::remove(lockFile); // a stale one left by a pseudo-terminal of the same number
    TtyPort port;
    QVERIFY(port.setPortOpen(true));
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly)) {
        QSKIP("no lock file can be written in /run/lock here");
    }
    QCOMPARE(file.readAll(),
             QByteArray::number(QCoreApplication::applicationPid()).rightJustified(10, ' ') + '\n');
    QVERIFY(port.setPortOpen(false));
    QVERIFY(!QFile::exists(lockFile));
}

void TestTtyPort::openWithoutPermissionSaysWhatToDo() {
    const QByteArray slave = QFile::encodeName(m_pty->slavePath());
    // The device belongs to a group as a serial adapter does to dialout (a pseudo-terminal's group
    // depends on how /dev/pts is mounted).
    if (const group* dialout = ::getgrnam("dialout")) {
        (void)!::chown(slave.constData(), static_cast<uid_t>(-1), dialout->gr_gid);
    }
    struct stat node {};
    QVERIFY(::stat(slave.constData(), &node) == 0);
    const group* owners = ::getgrgid(node.st_gid);
    if (node.st_gid == 0 || owners == nullptr) {
        QSKIP("the pseudo-terminal belongs to no group of its own here");
    }
    const QString groupName = QString::fromLocal8Bit(owners->gr_name);
    // The owner may not, the group may read and write, others may not.
    QVERIFY(::chmod(slave.constData(), 0060) == 0);
    int result[2];
    QVERIFY(::pipe(result) == 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        if (::geteuid() == 0) { // leave root, its groups too: the user "nobody"
            (void)!::setgroups(0, nullptr);
            (void)!::setgid(65534);
            (void)!::setuid(65534);
        }
        serial::DeviceClaim claim;
        const serial::Status status = claim.acquire(m_pty->slavePath());
        const QByteArray answer =
            (claim.failure() && claim.failure()->kind == serial::OpenFailure::Kind::NoPermission
                 ? QByteArray("y")
                 : QByteArray("n")) +
            (claim.failure() ? claim.failure()->group.toUtf8() : QByteArray()) + '\n' +
            status.reason().toUtf8();
        (void)!::write(result[1], answer.constData(), static_cast<size_t>(answer.size()));
        ::_exit(0);
    }
    ::close(result[1]);
    QByteArray answer;
    char chunk[1024];
    for (ssize_t size = 0; (size = ::read(result[0], chunk, sizeof chunk)) > 0;) {
        answer.append(chunk, size);
    }
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);
    const QString reason = QString::fromUtf8(answer.mid(1));
    QVERIFY2(answer.startsWith('y'), qPrintable(reason));
    // The group whose members may open it, for the words that say what to do.
    QCOMPARE(reason.section(QLatin1Char('\n'), 0, 0), groupName);
    QCOMPARE(reason.section(QLatin1Char('\n'), 1), qt_error_string(EACCES));
}

void TestTtyPort::hangUpLosesTheDevice_data() {
    QTest::addColumn<bool>("bytesWaitToGo");
    QTest::newRow("idle line") << false;
    // The write that waits for room finds the device gone as well.
    QTest::newRow("bytes waiting to go") << true;
}

void TestTtyPort::hangUpLosesTheDevice() {
    QFETCH(bool, bytesWaitToGo);
    LineLog line; // outlives the port, which reports its closing when it goes
    TtyPort port;
    EventLog events(port);
    port.setLineObserver(&line);
    QVERIFY(port.setRThreshold(1));
    QVERIFY(port.setPortOpen(true));
    QVERIFY(m_pty->write("x"));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEvReceive), 1, Timeout);
    if (bytesWaitToGo) {
        QVERIFY(port.Output(Pattern(256 * 1024)));
    }

    m_pty->closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEventDeviceLost), 1, Timeout);
    QCOMPARE(line.count(LineLog::Kind::Lost), 1);
    QCOMPARE(line.count(LineLog::Kind::Closed), 0);
    QCOMPARE(line.entries().last().kind, LineLog::Kind::Lost);
    QCOMPARE(events.events().last().open, false); // closed already when the handler runs
    QCOMPARE(port.PortOpen().value(), false);
    QVERIFY(!port.Output("x"));
    DeliverQueued();
    QCOMPARE(events.count(serial::comEventDeviceLost), 1);

    // The component is usable again on another device.
    PtyPair next;
    QVERIFY(next.ok());
    qputenv("VT28C71_PORTS", QFile::encodeName(next.slavePath()));
    QVERIFY(port.setPortOpen(true));
    QVERIFY(next.write("y"));
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEvReceive), 2, Timeout);
    QCOMPARE(port.Input().value(), QByteArray("y"));
}

void TestTtyPort::handlerMayCloseOrDeleteThePort_data() {
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("closes") << false;
    QTest::newRow("deletes") << true;
}

void TestTtyPort::handlerMayCloseOrDeleteThePort() {
    // The receive event comes straight from the arrival of the bytes; what a handler does to the port
    // then must not pull anything away from under the code that delivered it.
    QFETCH(bool, deleteIt);
    auto* port = new TtyPort;
    const QPointer<TtyPort> alive(port);
    int handled = 0;
    connect(port, &serial::SerialPort::OnComm, this, [&, port] {
        ++handled;
        QCOMPARE(port->Input().value(), QByteArray("xyz"));
        if (deleteIt) {
            delete port;
        } else {
            QVERIFY(port->setPortOpen(false));
        }
    });
    QVERIFY(port->setRThreshold(3));
    QVERIFY(port->setPortOpen(true));
    QVERIFY(m_pty->write("xyz"));
    QTRY_COMPARE_WITH_TIMEOUT(handled, 1, Timeout);
    QVERIFY(m_pty->write("more"));
    DeliverQueued();
    QCOMPARE(handled, 1);
    QCOMPARE(alive.isNull(), deleteIt);
    if (!deleteIt) {
        QCOMPARE(port->PortOpen().value(), false);
        QVERIFY(port->setPortOpen(true)); // and it opens again
        delete port;
    }
}

void TestTtyPort::discardingWhileBytesArriveKeepsThePort_data() {
    // A discard may take what the event loop had just seen waiting, and its read then finds nothing;
    // a handler may leave errno at "try again", as a read of the window system's socket does: the
    // component judges a read by that read's own result, never by errno left from elsewhere.
    QTest::addColumn<bool>("handlerLeavesEagain");
    QTest::newRow("errno untouched") << false;
    QTest::newRow("handler leaves EAGAIN") << true;
}

void TestTtyPort::discardingWhileBytesArriveKeepsThePort() {
    // Polls discard what waits while bytes keep arriving: the event loop may have found the device
    // readable just before a poll's discard ran, and its read then finds nothing. That is no hang-up.
    QFETCH(bool, handlerLeavesEagain);
    int empty[2];
    QCOMPARE(::pipe2(empty, O_NONBLOCK | O_CLOEXEC), 0);
    const auto closeEmpty = qScopeGuard([&] {
        ::close(empty[0]);
        ::close(empty[1]);
    });
    TtyPort port;
    EventLog events(port);
    QVERIFY(port.setRThreshold(1));
    QVERIFY(port.setPortOpen(true));
    std::atomic<bool> writing{true};
    std::thread writer([&, master = m_pty->masterDescriptor()] {
        const QByteArray chunk = Pattern(64);
        while (writing) {
            if (::write(master, chunk.constData(), chunk.size()) < 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
    });
    const auto stopWriting = qScopeGuard([&] {
        writing = false;
        writer.join();
    });
    // A discard at every turn of the event loop, posted the way a queued handler runs.
    int rounds = 0;
    QObject poller; // the poll still queued at the end goes with it
    std::function<void()> poll = [&] {
        ++rounds;
        (void)port.setInBufferCount(0);
        if (handlerLeavesEagain) {
            char ignored = 0;
            (void)!::read(empty[0], &ignored, 1);
        }
        QMetaObject::invokeMethod(&poller, poll, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&poller, poll, Qt::QueuedConnection);
    // Enough turns for many discards to meet a read the event loop has just been told of; the bound
    // only waits for that work, which takes long on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT((rounds >= 5000 && events.count(serial::comEvReceive) >= 100) ||
                                 !port.PortOpen().value(),
                             3 * Timeout);
    QCOMPARE(events.count(serial::comEventDeviceLost), 0);
    QCOMPARE(port.PortOpen().value(), true);
}

// Another reader of the same line (here a descriptor of this process, which the claim does not
// count) takes most of the bytes, so the component is often told that the device is readable and
// then finds nothing there: that is neither an error nor a lost device, and every byte reaches one
// reader or the other.
void TestTtyPort::secondReaderOnTheLineIsNoFault() {
    const int other =
        ::open(QFile::encodeName(m_pty->slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(other >= 0);
    const auto closeOther = qScopeGuard([&] { ::close(other); });
    LineLog line;
    TtyPort port;
    EventLog events(port);
    port.setLineObserver(&line);
    QVERIFY(port.setRThreshold(1));
    QVERIFY(port.setPortOpen(true));
    constexpr int Bytes = 2000;
    std::atomic<int> otherRead{0};
    std::atomic<bool> writing{true};
    std::thread reader([&] {
        // Until the line has been quiet for a while after the last byte was written.
        for (;;) {
            pollfd entry{.fd = other, .events = POLLIN, .revents = 0};
            if (::poll(&entry, 1, 50) > 0) {
                char chunk[64];
                if (const ssize_t size = ::read(other, chunk, sizeof chunk); size > 0) {
                    otherRead += static_cast<int>(size);
                }
            } else if (!writing) {
                return;
            }
        }
    });
    std::thread writer([&, master = m_pty->masterDescriptor()] {
        for (int sent = 0; sent < Bytes;) {
            if (::write(master, "x", 1) == 1) {
                ++sent;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        writing = false;
    });
    const auto join = qScopeGuard([&] {
        writing = false;
        if (writer.joinable()) {
            writer.join();
        }
        if (reader.joinable()) {
            reader.join();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(!writing, 3 * Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(otherRead + static_cast<int>(line.received()), Bytes, Timeout);
    DeliverQueued();
    QCOMPARE(events.count(serial::comEventDeviceLost), 0);
    QCOMPARE(events.count(serial::comEventIoError), 0);
    QCOMPARE(port.PortOpen().value(), true);
    // Which reader wins each byte is up to the scheduler; once the other reader is gone, the
    // component still reads what comes, however many empty reads it had before.
    writer.join();
    reader.join();
    const qsizetype before = line.received();
    const int receivesBefore = events.count(serial::comEvReceive);
    QCOMPARE(::write(m_pty->masterDescriptor(), "end", 3), ssize_t{3});
    QTRY_COMPARE_WITH_TIMEOUT(line.received(), before + 3, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(events.count(serial::comEvReceive) > receivesBefore, Timeout);
}

void TestTtyPort::lineErrorEvents_data() {
    using serial::LineErrorCounts;
    QTest::addColumn<LineErrorCounts>("before");
    QTest::addColumn<LineErrorCounts>("after");
    QTest::addColumn<QList<std::int16_t>>("events");
    const LineErrorCounts some{.frame = 3, .parity = 1, .breaks = 0, .overrun = 7};
    QTest::newRow("unchanged") << some << some << QList<std::int16_t>{};
    QTest::newRow("framing and parity")
        << some << LineErrorCounts{.frame = 4, .parity = 3, .breaks = 0, .overrun = 7}
        << QList<std::int16_t>{serial::comEventFrame, serial::comEventRxParity};
    QTest::newRow("all four") << LineErrorCounts{}
                              << LineErrorCounts{.frame = 1, .parity = 1, .breaks = 1, .overrun = 1}
                              << QList<std::int16_t>{serial::comEventBreak, serial::comEventFrame,
                                                     serial::comEventOverrun, serial::comEventRxParity};
    QTest::newRow("counter wrapped")
        << LineErrorCounts{.frame = 0, .parity = 0, .breaks = INT_MAX, .overrun = 0}
        << LineErrorCounts{.frame = 0, .parity = 0, .breaks = INT_MIN, .overrun = 0}
        << QList<std::int16_t>{serial::comEventBreak};
}

void TestTtyPort::lineErrorEvents() {
    QFETCH(serial::LineErrorCounts, before);
    QFETCH(serial::LineErrorCounts, after);
    QFETCH(QList<std::int16_t>, events);
    QCOMPARE(serial::LineErrorEvents(before, after), events);
}

void TestTtyPort::observerSeesEveryByteBothWays() {
    using Clock = serial::LineObserver::Clock;
    LineLog line; // outlives the port, which reports its closing when it goes
    TtyPort port;
    EventLog events(port);
    port.setLineObserver(&line);
    QVERIFY(port.setPortOpen(true));
    QCOMPARE(line.entries().size(), 1);
    QCOMPARE(line.entries().first().kind, LineLog::Kind::Opened);
    QCOMPARE(line.entries().first().device, m_pty->slavePath());
    QCOMPARE(line.entries().first().settings, QStringLiteral("9600,N,8,1"));

    // Sent: reported when the system's write takes the bytes, also for what waited for room.
    const QByteArray request("\x01\x03\x00\x00\x00\x02\xC4\x0B", 8);
    const Clock::time_point before = Clock::now();
    QVERIFY(port.Output(request));
    const Clock::time_point after = Clock::now();
    QCOMPARE(line.entries().last().kind, LineLog::Kind::Sent);
    QCOMPARE(line.entries().last().bytes, request);
    QVERIFY(line.entries().last().at >= before && line.entries().last().at <= after);
    QCOMPARE(m_pty->readUntilEnding(request), request);
    const QByteArray large = Pattern(256 * 1024);
    QVERIFY(port.Output(large));
    QVERIFY(port.Output("END"));
    QVERIFY2(line.bytes(LineLog::Kind::Sent).size() < request.size() + large.size(),
             "the pseudo-terminal takes far less at once");
    QCOMPARE(m_pty->readUntilEnding("END"), large + "END");
    QTRY_COMPARE_WITH_TIMEOUT(line.bytes(LineLog::Kind::Sent), request + large + "END", Timeout);

    // Received: every chunk as it arrives, the bytes beyond the receive buffer too.
    const QByteArray flood = Pattern(TtyPort::ReceiveBufferSize + 1000);
    QVERIFY(m_pty->write(flood));
    QTRY_COMPARE_WITH_TIMEOUT(line.received(), flood.size(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(events.count(serial::comEventRxOver), 1, Timeout);
    QCOMPARE(Waiting(port), TtyPort::ReceiveBufferSize);
    QCOMPARE(line.bytes(LineLog::Kind::Received), flood);

    // And what a discard throws away, wherever it waited: discards at every turn of the event loop
    // while a stream arrives lose nothing for the observer.
    line.clear();
    const QByteArray stream = Pattern(128 * 1024).sliced(7);
    std::atomic<bool> written{false};
    std::atomic<bool> stop{false};
    std::thread writer([&, master = m_pty->masterDescriptor()] {
        qsizetype done = 0;
        while (done < stream.size() && !stop) {
            const ssize_t count =
                ::write(master, stream.constData() + done, std::min<qsizetype>(stream.size() - done, 100));
            if (count > 0) {
                done += count;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        written = done == stream.size();
    });
    const auto stopWriting = qScopeGuard([&] {
        stop = true;
        writer.join();
    });
    int discards = 0;
    QObject poller;
    std::function<void()> poll = [&] {
        ++discards;
        QVERIFY(port.setInBufferCount(0));
        QMetaObject::invokeMethod(&poller, poll, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&poller, poll, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(written && line.received() >= stream.size(), 3 * Timeout);
    QVERIFY(discards > 0);
    QCOMPARE(line.bytes(LineLog::Kind::Received), stream);

    // A change of settings on the open port is a new line; closing ends it.
    QVERIFY(port.setSettings(QStringLiteral("19200,N,8,2")));
    QCOMPARE(line.entries().last().kind, LineLog::Kind::Opened);
    QCOMPARE(line.entries().last().settings, QStringLiteral("19200,N,8,2"));
    QVERIFY(port.setPortOpen(false));
    QCOMPARE(line.entries().last().kind, LineLog::Kind::Closed);
    QVERIFY(port.setPortOpen(false));
    QCOMPARE(line.count(LineLog::Kind::Closed), 1);
    QVERIFY(line.timesRise());
}

QTEST_GUILESS_MAIN(TestTtyPort)
#include "tst_ttyport.moc"
