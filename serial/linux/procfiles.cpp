/*
 * Helpers for reading small files with a size limit and for telling whether a process still
 * exists.
 */
#include "serial/linux/procfiles.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial {

QByteArray ReadSmallFile(const QString& path, qsizetype limit) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; fstat then rejects
    // whatever is not a regular file.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return {};
    }
    QByteArray content;
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        char chunk[4096];
        while (content.size() < limit) {
            const qsizetype wanted = std::min<qsizetype>(sizeof chunk, limit - content.size());
            const ssize_t size = ::read(descriptor, chunk, static_cast<size_t>(wanted));
            if (size <= 0) {
                break;
            }
            content.append(chunk, size);
        }
    }
    ::close(descriptor);
    return content;
}

bool IsAlive(long pid) {
    // Signal 0 only tests for existence, and EPERM means the process exists under another user.
    // Zero and negative pids would address process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace serial
