#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

#include "serial/linux/lockfile.h"
#include "serial/openfailure.h"
#include "serial/status.h"

namespace serial {

// An exclusive hold on a terminal device, and the one descriptor the serial component uses for it.
//
// Opening a port that another program uses would change its line settings under that program, and
// both would then read the replies. So the device is first checked to be a character device that
// is a terminal, without creating, truncating or writing anything. Then it is claimed: locked with
// flock(LOCK_EX | LOCK_NB), which every open of the same node sees, in any process; a lock file
// (lockfile.h) for programs that look there; and the terminal's exclusive mode (TIOCEXCL), so that
// other programs' opens fail too (except root's, which the kernel lets through: the lock stops
// those). Only then is it looked for among other programs' descriptors (portholder.h): a port that
// another program merely has open is refused as well, after a few short looks again when that
// program holds no claim, as it may be one that opened the port at the same moment and is about to
// give up.
class DeviceClaim {
public:
    DeviceClaim() = default;
    ~DeviceClaim() { release(); }
    DeviceClaim(const DeviceClaim&) = delete;
    DeviceClaim& operator=(const DeviceClaim&) = delete;

    // Fails with the system's text as reason, and the facts in failure(), when the path is missing,
    // is not a terminal, may not be opened or is held already.
    Status acquire(const QString& path);
    // Why the last acquire failed; nullopt after one that succeeded.
    const std::optional<OpenFailure>& failure() const { return m_failure; }
    void release();
    bool held() const { return m_descriptor >= 0; }
    // The device's descriptor while held (opened read-write, non-blocking, not as controlling
    // terminal, closed on exec); -1 otherwise. The claim owns it and closes it on release.
    int descriptor() const { return m_descriptor; }
    // The lock file taken for the device; empty when the lock folder lets this user make none.
    const QByteArray& lockFile() const { return m_lockFile.path(); }

private:
    Status fail(OpenFailure failure);
    int openTerminal(const QString& path, struct stat& named);
    std::optional<PortHolder> plainHolder(const QString& path, bool& unseen) const;

    int m_descriptor = -1;
    bool m_exclusive = false;
    PortLockFile m_lockFile;
    std::optional<OpenFailure> m_failure;
};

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
