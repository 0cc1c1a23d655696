// COM1 held by another program. Start-up and the port selection leave it closed without a word;
// the open button's box names the holder in its details; nothing reaches the line until the holder
// lets go, and then the port opens and polls as usual.
#include <QFile>
#include <QTest>

#include "serial/qtserialport.h"
#include "tests/serial/ptypair.h"
#include "tests/support/controllerrig.h"
#include "tests/support/holdingprocess.h"

using controller::MainView;
using testsupport::ControllerRig;
using testsupport::HoldingProcess;
using testsupport::PortOpen;
using Lamp = MainView::Lamp;

Q_DECLARE_METATYPE(HoldingProcess::Way)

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

        serial::QtSerialPort port;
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
};

QTEST_GUILESS_MAIN(TestHeldPort)
#include "tst_heldport.moc"
