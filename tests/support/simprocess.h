#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// Options that hold the simulator's values fixed, PM2.5 12.3 and PM10 45.6: in tenths, its two
// measurement registers.
inline const QStringList FixedValues{QStringLiteral("--pm25"), QStringLiteral("12.3"),
                                     QStringLiteral("--pm10"), QStringLiteral("45.6")};
constexpr int Pm25Tenths = 123;
constexpr int Pm10Tenths = 456;

// One run of the simulated sensor module (binary()). start() launches it and
// waits for the device path on its first output line, and for the link too with --link among the
// options; launch() and waitForDevice() are the two halves, for tests of the simulator's own command
// line and output. The destructor stops the process. Needs nothing but Qt Core.
class SimProcess {
public:
    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess();

    // The simulator binary: VT28C71_SIM, else the one this build made; empty when there is none.
    static QString binary();

    // Runs the simulator with the options, its diagnostics going to the test's own error output;
    // false (with the reason in error()) when it does not come up within the timeout.
    bool start(const QStringList& options, int timeoutMs = 15000);

    // Starts the simulator and returns at once. With SeparateChannels its error output is kept for
    // process().readAllStandardError().
    void launch(const QStringList& options,
                QProcess::ProcessChannelMode channels = QProcess::SeparateChannels);
    // Waits for the device path on the first output line; false (with the reason in error()) when
    // the program ends or stays silent instead.
    bool waitForDevice(int timeoutMs = 15000);

    // The pseudo-terminal the simulator serves, from its first output line.
    const QString& devicePath() const { return m_device; }
    // The path the port should be opened by: the --link path when one was given, else the device.
    QString portPath() const;
    // Points COM1 (VT28C71_PORTS) at portPath().
    void mapToCom1() const;

    QProcess& process() { return m_process; }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Sends the signal and waits for the program to end; false when it does not end in time.
    bool signalAndWait(int signal, int timeoutMs = 15000);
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
