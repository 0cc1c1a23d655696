#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace serial {

// How another program holds a serial device.
enum class HoldWay {
    OpenDescriptor, // it simply has the device open
    ExclusiveMode,  // it set the terminal's exclusive mode (TIOCEXCL)
    AdvisoryLock,   // it holds a lock on the device node (flock or fcntl)
    LockFile,       // a lock file of the system's conventions (/var/lock/LCK..ttyUSB0) names it
};

// A program that holds a device. pid 0 and an empty name when the device is known to be held but the
// holder cannot be seen (another user's process, which /proc does not show).
struct PortHolder {
    long pid = 0;
    QString name; // as the system names the process, e.g. "ModemManager"
    HoldWay way = HoldWay::OpenDescriptor;
    QString lockFile; // the lock file's path, for HoldWay::LockFile

    bool known() const { return pid > 0; }
    friend bool operator==(const PortHolder&, const PortHolder&) = default;
};

// Looks, without opening the devices, for another program that holds each of them: a lock file of
// the system's conventions in /var/lock or /run/lock whose process lives, a lock on the device node
// listed in /proc/locks, or an open descriptor of the same device (same st_rdev) in another process,
// as far as /proc lets this user see. A process that holds a pseudo-terminal's master side is the
// line's other end, not a competitor, even when it keeps the slave open too. This process never
// counts. One look at /proc serves all the paths, and ends once each has a holder that locked it;
// the answers are in the order of the paths.
// unseen, when given, tells whether some process could not be looked into (another user's).
QList<std::optional<PortHolder>> FindPortHolders(const QStringList& devicePaths, bool* unseen = nullptr);
std::optional<PortHolder> FindPortHolder(const QString& devicePath, bool* unseen = nullptr);

// The name of the process with this pid as the system shows it; empty when it cannot be read.
QString ProcessName(long pid);

} // namespace serial
