#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "serial/status.h"

namespace serial {

// An exclusive hold on a terminal device, taken before QSerialPort opens it.
//
// Qt's own lock files and TIOCEXCL do not stop a second holder in every case (root ignores TIOCEXCL,
// and a symlink gets a lock file of another name), and opening a held port would already change its
// line settings under the other program. So the device is first checked to be a character device
// that is a terminal, without creating, truncating or writing anything, and then locked with
// flock(LOCK_EX | LOCK_NB), which every open of the same device node sees, in any process.
class DeviceClaim {
public:
    DeviceClaim() = default;
    ~DeviceClaim() { release(); }
    DeviceClaim(const DeviceClaim&) = delete;
    DeviceClaim& operator=(const DeviceClaim&) = delete;

    // Fails with the system's reason (e.g. "Permission denied", "Device or resource busy (the port is
    // in use by another program)") when the path is missing, is not a terminal, or is held already.
    Status acquire(const QString& path);
    void release();
    bool held() const { return m_descriptor >= 0; }
    // Whether descriptor refers to the claimed device (guards against the path changing in between).
    bool isSameDevice(int descriptor) const;

private:
    int m_descriptor = -1;
};

// Whether the terminal has hung up (the far end closed it, the adapter was unplugged): its reads then
// end at once and its requests fail.
bool HungUp(int descriptor);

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
