/*
 * Runs the simulator as a child process and learns from the first line it prints which device it
 * serves. start() goes through launch(), which ends an earlier run first, then waitForDevice(),
 * then checks the device and any link on disk. The waits block the calling thread, and a failed
 * start leaves its reason in m_error.
 */
#include "tests/support/simprocess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <signal.h>

namespace testsupport {

SimProcess::~SimProcess() {
    stop();
}

QString SimProcess::binary() {
    if (const QString named = qEnvironmentVariable("VT28C71_SIM"); !named.isEmpty()) {
        return named;
    }
#ifdef VT_SIM_PATH
    return QStringLiteral(VT_SIM_PATH); // the one built beside the programs that use this
#else
    return QString();
#endif
}

bool SimProcess::start(const QStringList& options, int timeoutMs) {
    // launch() is not reached on this path, so the state of an earlier run is cleared here.
    if (binary().isEmpty()) {
        stop();
        m_device.clear();
        m_link.clear();
        m_error = QStringLiteral("VT28C71_SIM is not set");
        return false;
    }
    launch(options, QProcess::ForwardedErrorChannel);
    // Runs on through the wait for the device, so the link gets only what is left of timeoutMs,
    // but at least one look.
    const QDeadlineTimer deadline(timeoutMs);
    if (!waitForDevice(timeoutMs)) {
        return false;
    }
    if (!QFileInfo::exists(m_device)) {
        m_error = QStringLiteral("the simulator's device \"%1\" does not exist").arg(m_device);
        return false;
    }
    if (!m_link.isEmpty()) {
        // A link not made yet has an empty canonical path, which differs from that of the existing
        // device, so the loop goes on waiting.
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

void SimProcess::launch(const QStringList& options, QProcess::ProcessChannelMode channels) {
    stop();
    m_device.clear();
    m_error.clear();
    const qsizetype linkAt = options.indexOf(QStringLiteral("--link"));
    m_link = linkAt >= 0 && linkAt + 1 < options.size() ? options.at(linkAt + 1) : QString();
    m_process.setProcessChannelMode(channels);
    m_process.start(binary(), options);
}

bool SimProcess::waitForDevice(int timeoutMs) {
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(binary(), m_process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    // Output can arrive in pieces, so this waits for a whole line; one already buffered is used
    // even if the process has exited.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning ||
            !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            // The wait also fails when the process exits, so the state is read again to tell that
            // from a timeout.
            m_error = QStringLiteral("no device path from the simulator (%1)")
                          .arg(m_process.state() == QProcess::NotRunning ? QStringLiteral("it exited")
                                                                         : QStringLiteral("timeout"));
            return false;
        }
    }
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    if (m_device.isEmpty()) {
        m_error = QStringLiteral("an empty first line from the simulator");
        return false;
    }
    return true;
}

QString SimProcess::portPath() const {
    return m_link.isEmpty() ? m_device : m_link;
}

void SimProcess::mapToCom1() const {
    qputenv("VT28C71_PORTS", portPath().toLocal8Bit());
}

// The leading :: reaches the system call; a bare kill would find the member function.
bool SimProcess::signalAndWait(int signal, int timeoutMs) {
    ::kill(static_cast<pid_t>(m_process.processId()), signal);
    return m_process.waitForFinished(timeoutMs);
}

void SimProcess::stop(int timeoutMs) {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    // A request the process can handle by tidying up; force follows only after timeoutMs, so
    // stopping may take twice that.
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
    // The state comes first because waitForFinished() returns false for a process that has already
    // ended.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

// Does not wait: gives what has arrived since the device line was read.
QByteArray SimProcess::laterOutput() {
    return m_process.readAllStandardOutput();
}

} // namespace testsupport
