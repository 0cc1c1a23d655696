#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// One run of the simulated sensor module (the binary named by VT28C71_SIM). start() waits for the
// device path on the simulator's first output line; with --link among the options the link is
// waited for too. The destructor stops the process.
class SimProcess {
public:
    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess();

    // The simulator binary, or empty when the build has none.
    static QString binary();

    // Runs the simulator with the options; false (with the reason in error()) when it does not come
    // up within the timeout.
    bool start(const QStringList& options, int timeoutMs = 15000);

    // The pseudo-terminal the simulator serves, from its first output line.
    const QString& devicePath() const { return m_device; }
    // The path the port should be opened by: the --link path when one was given, else the device.
    QString portPath() const;
    // Points COM1 (VT28C71_PORTS) at portPath().
    void mapToCom1() const;

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // SIGTERM and wait for a clean exit; SIGKILL when it does not come.
    void stop(int timeoutMs = 10000);
    // SIGKILL: the simulator vanishes without cleaning up, like a pulled adapter.
    void kill(int timeoutMs = 10000);
    // True when the last run ended by its own clean exit (code 0 after SIGTERM, or by itself).
    bool exitedCleanly() const;
    // Waits for the simulator to end by itself (e.g. after --hangup).
    bool waitForExit(int timeoutMs);

    const QString& error() const { return m_error; }
    // Everything the simulator wrote to its output after the first line.
    QByteArray laterOutput();

private:
    QProcess m_process;
    QString m_device;
    QString m_link;
    QString m_error;
};

} // namespace testsupport
