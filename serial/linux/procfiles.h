#pragma once

#include <QByteArray>
#include <QString>

namespace serial {

// The start of a regular file, up to limit bytes. The lock folders are writable by every user:
// whatever else stands there under a lock file's name (a FIFO would block the open, a symlink could
// lead to a device whose open has effects) is not opened, or not read.
QByteArray ReadSmallFile(const QString& path, qsizetype limit = 4096);

// Whether a process with this pid lives (also another user's, which may not be signalled).
bool IsAlive(long pid);

} // namespace serial
