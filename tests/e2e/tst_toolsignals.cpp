// The desktop tool as a whole program, on the simulated module: SIGTERM and SIGINT end it as
// closing its window does, with exit code 0, and the lock file of the port it held goes with it.

#include <csignal>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "tests/support/simprocess.h"

using testsupport::SimProcess;

namespace {
constexpr int Timeout = 30000; // generous: CI runs loaded and under AddressSanitizer

QString LockFileOf(const QString& device) {
    return QStringLiteral("/run/lock/LCK..") + QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
}
} // namespace

class TestToolSignals : public QObject {
    Q_OBJECT
private slots:
    void stopSignalEndsTheTool_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopSignalEndsTheTool() {
        QFETCH(int, signal);
        SimProcess sim;
        QVERIFY2(sim.start(testsupport::FixedValues), qPrintable(sim.error()));
        const QString lockFile = LockFileOf(sim.devicePath());
        QFile::remove(lockFile); // stale, from a pseudo-terminal of the same number
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VT28C71_PORTS"), sim.devicePath());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        tool.setProcessEnvironment(environment);
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral(VT_TOOL_PATH), {});
        QVERIFY(tool.waitForStarted(Timeout));
        // The tool opens COM1 as it starts: its lock file says it holds the port.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockFile), Timeout);
        if (QFile lock(lockFile); lock.open(QIODevice::ReadOnly)) {
            QCOMPARE(lock.readAll().trimmed().toLongLong(), tool.processId());
        }

        QCOMPARE(::kill(static_cast<pid_t>(tool.processId()), signal), 0);
        QVERIFY(tool.waitForFinished(Timeout));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY2(!QFile::exists(lockFile), qPrintable(lockFile));
    }
};

QTEST_GUILESS_MAIN(TestToolSignals)
#include "tst_toolsignals.moc"
