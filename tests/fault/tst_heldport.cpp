// COM1 held by another program. Start-up and the port selection leave it closed without a word;
// the open button's box names the holder in its details; nothing reaches the line until the holder
// lets go, and then the port opens and polls as usual. The other programs include two that nobody
// here wrote, socat and mbpoll, which in turn cannot open the port while the tool holds it.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

#include "serial/portholder.h"
#include "serial/ttyport.h"
#include "tests/serial/ptypair.h"
#include "tests/support/controllerrig.h"
#include "tests/support/holdingprocess.h"

using controller::MainView;
using testsupport::ControllerRig;
using testsupport::HoldingProcess;
using testsupport::PortOpen;
using Lamp = MainView::Lamp;

Q_DECLARE_METATYPE(HoldingProcess::Way)

namespace {
constexpr int Timeout = 20000; // generous: CI runs loaded and under AddressSanitizer

// A peer program's command line on the device: socat reading the line, or mbpoll polling address 2
// (frames the tool never sends) every 100 ms.
QStringList PeerCommand(const QString& peer, const QString& device, bool once) {
    if (peer == QLatin1String("socat")) {
        return {QStringLiteral("socat"), QStringLiteral("-u"), device + QStringLiteral(",raw,echo=0"),
                QStringLiteral("STDOUT")};
    }
    QStringList command{QStringLiteral("mbpoll"),
                        "-m",
                        "rtu",
                        "-b",
                        "9600",
                        "-P",
                        "none",
                        "-a",
                        "2",
                        "-r",
                        "1",
                        "-c",
                        "2",
                        "-t",
                        "4",
                        "-o",
                        "0.2"};
    command << (once ? QStringList{"-1"} : QStringList{"-l", "100"}) << device;
    return command;
}

// Starts the command; as root, without the privilege that passes a port's exclusive mode, so that
// the program meets the port as a user's program does.
void StartUnprivileged(QProcess& process, QStringList command) {
    if (::geteuid() == 0) {
        command.prepend(QStringLiteral("--bounding-set=-sys_admin"));
        command.prepend(QStringLiteral("setpriv"));
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.takeFirst(), command);
}

bool Installed(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Whether StartUnprivileged can start programs here (as root, setpriv must be able to drop the
// privilege).
bool CanStartUnprivileged() {
    if (::geteuid() != 0) {
        return true;
    }
    QProcess probe;
    probe.start(QStringLiteral("setpriv"),
                {QStringLiteral("--bounding-set=-sys_admin"), QStringLiteral("true")});
    return probe.waitForFinished(Timeout) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}
} // namespace

class TestHeldPort : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { qunsetenv("VT28C71_PORTS"); }

    void heldPortIsRefusedAndNamed_data() {
        QTest::addColumn<HoldingProcess::Way>("way");
        QTest::newRow("a terminal program has it open") << HoldingProcess::Way::Reader;
        QTest::newRow("a lock file names a live program") << HoldingProcess::Way::LockFile;
    }
    void heldPortIsRefusedAndNamed() {
        QFETCH(HoldingProcess::Way, way);
        testsupport::PtyPair line;
        QVERIFY(line.ok());
        qputenv("VT28C71_PORTS", QFile::encodeName(line.slavePath()));
        HoldingProcess holder(way, line.slavePath(), "minicom");
        if (way == HoldingProcess::Way::LockFile && !holder.holding()) {
            QSKIP("no lock file can be written in /run/lock here");
        }
        QVERIFY(holder.holding());

        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();
        QVERIFY(!PortOpen(port));
        QCOMPARE(rig.view.messages().size(), 0);

        rig.form.cmdCom_Click();
        QVERIFY(!PortOpen(port));
        QCOMPARE(rig.view.messages().size(), 1);
        const MainView::Message& failure = rig.view.messages().first();
        QCOMPARE(failure.text, QStringLiteral("串口已打开或被占用！"));
        QCOMPARE(failure.title, QStringLiteral("出错提示"));
        const QString named = QStringLiteral("被 minicom (pid %1) 占用").arg(holder.pid());
        QVERIFY2(failure.detail.contains(named), qPrintable(failure.detail));
        QCOMPARE(rig.view.lampsShown(), (QList<Lamp>{Lamp::imgConnected, Lamp::imgNotConnected}));

        rig.form.comDoOnce_Click();
        rig.form.cmdReadAdd_Click();
        QTest::qWait(50); // anything queued would run now
        QCOMPARE(line.readNow(), QByteArray());

        // Once the holder lets go, the open button opens and the poll goes out.
        holder.release();
        const qsizetype shown = rig.view.messages().size();
        rig.form.cmdCom_Click();
        QVERIFY(PortOpen(port));
        QCOMPARE(rig.view.messages().size(), shown);
        rig.form.comDoOnce_Click();
        const QByteArray poll = QByteArray::fromHex("010300000002C40B");
        QCOMPARE(line.readUntilEnding(poll), poll);
    }

    void peerHoldsTheLine_data() {
        QTest::addColumn<QString>("peer");
        QTest::newRow("socat reading the line") << "socat";
        QTest::newRow("mbpoll polling the line") << "mbpoll";
    }
    void peerHoldsTheLine() {
        QFETCH(QString, peer);
        if (!Installed(peer)) {
            QSKIP("the peer is not installed (scripts/install-deps)");
        }
        testsupport::PtyPair line;
        QVERIFY(line.ok());
        qputenv("VT28C71_PORTS", QFile::encodeName(line.slavePath()));
        QProcess program;
        QStringList command = PeerCommand(peer, line.slavePath(), false);
        program.start(command.takeFirst(), command);
        QVERIFY(program.waitForStarted(Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(serial::FindPortHolder(line.slavePath()), Timeout);

        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();
        rig.form.cmdCom_Click();
        QVERIFY(!PortOpen(port));
        QCOMPARE(rig.view.messages().size(), 1);
        const QString named = QStringLiteral("被 %1 (pid %2) 占用").arg(peer).arg(program.processId());
        QVERIFY2(rig.view.messages().first().detail.contains(named),
                 qPrintable(rig.view.messages().first().detail));
        rig.form.comDoOnce_Click();
        QTest::qWait(50);
        // Only the peer's own frames (mbpoll's to address 2) are on the line.
        const QByteArray seen = line.readNow();
        QCOMPARE(QByteArray(seen).replace(QByteArray::fromHex("020300000002C438"), ""), QByteArray());
        program.kill();
        QVERIFY(program.waitForFinished(Timeout));
    }

    void peerCannotOpenTheToolsPort_data() { peerHoldsTheLine_data(); }
    void peerCannotOpenTheToolsPort() {
        QFETCH(QString, peer);
        if (!Installed(peer)) {
            QSKIP("the peer is not installed (scripts/install-deps)");
        }
        if (!CanStartUnprivileged()) {
            QSKIP(
                "setpriv cannot drop CAP_SYS_ADMIN here, and with it the peer would pass the exclusive mode");
        }
        testsupport::PtyPair line;
        QVERIFY(line.ok());
        qputenv("VT28C71_PORTS", QFile::encodeName(line.slavePath()));
        serial::TtyPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();
        QVERIFY(PortOpen(port));

        QProcess program;
        StartUnprivileged(program, PeerCommand(peer, line.slavePath(), true));
        QVERIFY(program.waitForFinished(Timeout));
        const QString output = QString::fromLocal8Bit(program.readAll());
        QVERIFY2(program.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(qt_error_string(EBUSY)), qPrintable(output));
        QCOMPARE(line.readNow(), QByteArray()); // the peer sent nothing either
        // The tool's line still works.
        rig.form.comDoOnce_Click();
        const QByteArray poll = QByteArray::fromHex("010300000002C40B");
        QCOMPARE(line.readUntilEnding(poll), poll);
    }
};

QTEST_GUILESS_MAIN(TestHeldPort)
#include "tst_heldport.moc"
