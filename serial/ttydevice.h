#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "serial/openfailure.h"
#include "serial/status.h"

namespace serial {

// An exclusive hold on a terminal device, taken before QSerialPort opens it.
//
// Opening a port that another program uses would change its line settings under that program, and
// both would then read the replies. So the device is first checked to be a character device that
// is a terminal, without creating, truncating or writing anything, and refused when another program
// holds it: by a live lock file, by a lock on the node, by simply having it open (as far as /proc
// shows, see portholder.h) or by its exclusive mode. Then it is locked with flock(LOCK_EX |
// LOCK_NB), which every open of the same node sees, in any process; once the port is open,
// makeExclusive() sets the exclusive mode so that other programs' opens fail too (except root's,
// which the kernel lets through: those the checks above catch).
class DeviceClaim {
public:
    DeviceClaim() = default;
    ~DeviceClaim() { release(); }
    DeviceClaim(const DeviceClaim&) = delete;
    DeviceClaim& operator=(const DeviceClaim&) = delete;

    // Fails with Describe(failure()) as reason when the path is missing, is not a terminal, may not
    // be opened or is held already.
    Status acquire(const QString& path);
    // Why the last acquire failed; nullopt after one that succeeded.
    const std::optional<OpenFailure>& failure() const { return m_failure; }
    // Sets the terminal's exclusive mode (TIOCEXCL) until release, so that later opens fail.
    Status makeExclusive();
    void release();
    bool held() const { return m_descriptor >= 0; }
    // Whether descriptor refers to the claimed device (guards against the path changing in between).
    bool isSameDevice(int descriptor) const;

private:
    Status fail(OpenFailure failure);

    int m_descriptor = -1;
    bool m_exclusive = false;
    std::optional<OpenFailure> m_failure;
};

// Writes as much of bytes as the device takes now, without waiting: the count written (0 when it is
// full), or the system's reason when the write fails.
Result<qsizetype> WriteAvailable(int descriptor, const QByteArray& bytes);

// Line error counters of a serial driver (TIOCGICOUNT); pseudo-terminals have none.
struct LineErrorCounts {
    int frame = 0;
    int parity = 0;
    int breaks = 0;
    int overrun = 0; // the UART's and the driver's buffer overruns together

    friend bool operator==(const LineErrorCounts&, const LineErrorCounts&) = default;
};

// nullopt when the device keeps no counters.
std::optional<LineErrorCounts> ReadLineErrorCounts(int descriptor);

// The CommEvent codes for the counters that changed from before to after, one per kind of error, in the
// order break, framing, overrun, parity.
QList<std::int16_t> LineErrorEvents(const LineErrorCounts& before, const LineErrorCounts& after);

} // namespace serial
