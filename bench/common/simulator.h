#pragma once

#include <string>

#include <QString>
#include <QStringList>

namespace bench {

// The simulated sensor as a child process that the benchmark's event loop does not watch: its output
// goes to a file, not a pipe, and it is reaped by waiting when it is stopped. A QProcess would add its
// output pipe and its exit notifier to every turn of the loop of the tool measured beside it, which a
// master of its own (libmodbus) does not have. The constructor throws std::runtime_error with the
// reason when the simulator does not come up; the destructor stops it.
class Simulator {
public:
    explicit Simulator(const QStringList& options);
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;
    ~Simulator();

    // The pseudo-terminal it serves, from its first output line.
    const QString& devicePath() const { return m_device; }
    long long processId() const { return m_pid; }
    // Points COM1 (VT28C71_PORTS) at the device.
    void mapToCom1() const;

private:
    // SIGTERM, and SIGKILL when it has not ended in time.
    void stop();

    int m_pid = -1;
    QString m_device;
};

} // namespace bench
