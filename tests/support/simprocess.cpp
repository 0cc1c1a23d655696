#include "tests/support/simprocess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace testsupport {

SimProcess::~SimProcess() {
    stop();
}

QString SimProcess::binary() {
    return qEnvironmentVariable("VT28C71_SIM");
}

bool SimProcess::start(const QStringList& options, int timeoutMs) {
    stop();
    m_device.clear();
    m_error.clear();
    const qsizetype linkAt = options.indexOf(QStringLiteral("--link"));
    m_link = linkAt >= 0 && linkAt + 1 < options.size() ? options.at(linkAt + 1) : QString();

    const QString program = binary();
    if (program.isEmpty()) {
        m_error = QStringLiteral("VT28C71_SIM is not set");
        return false;
    }
    // The simulator's diagnostics go straight to the test's own error output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, options);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_error = QStringLiteral("no device path from the simulator (%1)")
                          .arg(m_process.state() == QProcess::NotRunning ? QStringLiteral("it exited")
                                                                         : QStringLiteral("timeout"));
            return false;
        }
        m_process.waitForReadyRead(50);
    }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    if (!QFileInfo::exists(m_device)) {
        m_error = QStringLiteral("the simulator's device \"%1\" does not exist").arg(m_device);
        return false;
    }
    if (!m_link.isEmpty()) {
        while (QFileInfo(m_link).canonicalFilePath() != QFileInfo(m_device).canonicalFilePath()) {
            if (deadline.hasExpired()) {
                m_error = QStringLiteral("the link %1 does not lead to %2").arg(m_link, m_device);
                return false;
            }
            QThread::msleep(10);
        }
    }
    return true;
}

QString SimProcess::portPath() const {
    return m_link.isEmpty() ? m_device : m_link;
}

void SimProcess::mapToCom1() const {
    qputenv("VT28C71_PORTS", portPath().toLocal8Bit());
}

void SimProcess::stop(int timeoutMs) {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        kill(timeoutMs);
    }
}

void SimProcess::kill(int timeoutMs) {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.kill();
    m_process.waitForFinished(timeoutMs);
}

bool SimProcess::exitedCleanly() const {
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

bool SimProcess::waitForExit(int timeoutMs) {
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

QByteArray SimProcess::laterOutput() {
    return m_process.readAllStandardOutput();
}

} // namespace testsupport
