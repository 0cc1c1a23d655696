#pragma once

#include <cstdint>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "controller/frmmain.h"
#include "serial/serialport.h"
#include "tests/support/recordingview.h"

namespace testsupport {

// Nanoseconds of processor time this thread has used: a handler's own work, whatever else the
// machine is busy with.
std::int64_t ThreadCpuNs();
// The process's resident memory, KiB.
std::int64_t ResidentKiB();
// Bytes the process holds allocated on the heap right now (under AddressSanitizer: its allocator's
// count, which leaves out the quarantine of freed blocks).
std::int64_t LiveHeapBytes();
// Whether this build runs under AddressSanitizer, whose allocator keeps freed memory resident.
bool UnderAddressSanitizer();

// What the test saw of one OnComm around the controller's receive handler.
struct CommRecord {
    static constexpr int KeptStateLength = 3 * 64; // longer receive texts (a flood) are not kept

    std::int16_t code = 0; // CommEvent as the port reported it
    int waiting = 0;       // InBufferCount when the event was raised
    int shownBytes = -1;   // bytes txtState shows after the handler; -1: it holds no receive text
    QString state;         // txtState after the handler, up to KeptStateLength characters
    QString value0;        // txtValue(0) after the handler
    QString value1;        // txtValue(1) after the handler
    // For a measurement reply with start register 0: whether the value fields hold what the bytes
    // shown give; nullopt for any other event.
    std::optional<bool> decodedAsShown;
    std::int64_t wallNs = 0;
    std::int64_t cpuNs = 0;
};

// Counts every OnComm of a port with connections of its own: one made before the controller's, one
// after, so each record brackets exactly one run of the receive handler.
class OnCommProbe {
public:
    OnCommProbe(serial::SerialPort& port, const controller::MainView& view);
    // Connects the closing half; call once the controller has made its own connection.
    void closeBracket(const controller::frmMain& form);

    const QList<CommRecord>& records() const { return m_records; }
    int count() const { return static_cast<int>(m_records.size()); }
    int countOf(std::int16_t code) const;
    int countOther(std::int16_t code) const { return count() - countOf(code); }
    // Receive events whose txtState is exactly this text.
    int countShowing(const QString& state) const;
    std::int64_t longestWallNs() const;
    std::int64_t longestCpuNs() const;
    void clear() { m_records.clear(); }

private:
    serial::SerialPort& m_port;
    const controller::MainView& m_view;
    QObject m_context;
    QList<CommRecord> m_records;
    QString m_value0Before;
    QString m_value1Before;
    std::int64_t m_wallStart = 0;
    std::int64_t m_cpuStart = 0;
};

// Whether the port says it is open; a PortOpen that cannot be read counts as closed.
bool PortOpen(const serial::SerialPort& port);

// The controller wired to a recording window with a real Timer2 and to the given port, with its
// OnComm probed.
class ControllerRig {
public:
    explicit ControllerRig(serial::SerialPort& port);

    RecordingView view;
    OnCommProbe probe;
    controller::frmMain form;

    // The two counter captions as numbers.
    int polls() const;
    int events() const;
};

// A zero-interval timer that measures the longest stretch between two turns of the event loop, in
// wall time and in this thread's processor time, the most bytes the port held meanwhile and the
// most memory the process used.
class LoopProbe {
public:
    explicit LoopProbe(const serial::SerialPort* port = nullptr);
    void start();
    void stop() { m_timer.stop(); }

    std::int64_t longestWallNs() const { return m_longestWall; }
    std::int64_t longestCpuNs() const { return m_longestCpu; }
    int mostWaiting() const { return m_mostWaiting; }
    std::int64_t mostResidentKiB() const { return m_mostResident; }
    std::int64_t mostHeapBytes() const { return m_mostHeap; }
    std::int64_t turns() const { return m_turns; }

private:
    void turn();

    const serial::SerialPort* m_port;
    QTimer m_timer;
    std::int64_t m_lastWall = 0;
    std::int64_t m_lastCpu = 0;
    std::int64_t m_longestWall = 0;
    std::int64_t m_longestCpu = 0;
    std::int64_t m_mostResident = 0;
    std::int64_t m_mostHeap = 0;
    std::int64_t m_turns = 0;
    int m_mostWaiting = 0;
};

} // namespace testsupport
