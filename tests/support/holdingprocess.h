#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Another process that holds a serial device the way other programs do, until released (or
// destroyed). Its name (prctl) is the one given, so that a test can tell it from itself.
class HoldingProcess {
public:
    enum class Way {
        Reader,       // has the device open, nothing more (a terminal program, a logger)
        Exclusive,    // has it open and set its exclusive mode (TIOCEXCL)
        AdvisoryLock, // has it open and locked with flock
        RecordLock,   // has it open and locked with fcntl (F_SETLK), which flock does not see
        LockFile,     // does not open it, but a lock file in /run/lock names its pid
        OwnPty,       // owns a pseudo-terminal of its own, master and slave open (as socat does)
    };

    HoldingProcess(Way way, const QString& path, const char* name) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            return;
        }
        const QByteArray native = QFile::encodeName(path);
        m_child = ::fork();
        if (m_child == 0) {
            // Only what it opens itself: the test's own descriptors (a pseudo-terminal's master
            // side above all) would make it something else.
            for (int descriptor = 3; descriptor < 1024; ++descriptor) {
                if (descriptor != ready[1] && descriptor != release[0]) {
                    ::close(descriptor);
                }
            }
            ::prctl(PR_SET_NAME, name);
            QByteArray answer = hold(way, native) ? "y" : "n";
            if (way == Way::OwnPty && answer == "y") {
                answer += ::ptsname(m_master);
            }
            (void)!::write(ready[1], answer.constData(), static_cast<size_t>(answer.size()));
            ::close(ready[1]);
            char ignored = 0;
            (void)!::read(release[0], &ignored, 1); // returns once the parent lets go (or is gone)
            if (way == Way::Exclusive) {
                // As a well-behaved program does: the mode would outlive it on a pseudo-terminal
                // whose master stays open. die() leaves it behind.
                (void)::ioctl(m_descriptor, TIOCNXCL);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char answer[256] = {};
        const ssize_t size = m_child > 0 ? ::read(ready[0], answer, sizeof answer - 1) : -1;
        ::close(ready[0]);
        m_holding = size > 0 && answer[0] == 'y';
        if (way == Way::OwnPty) {
            m_ptyPath = QString::fromLocal8Bit(answer + 1);
        }
        if (way == Way::LockFile && m_holding) {
            // The convention's content: the pid in ten characters and a line end.
            m_lockFile = LockFilePath(path);
            QFile lock(m_lockFile);
            m_holding = lock.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                        lock.write(QByteArray::number(m_child).rightJustified(10, ' ') + '\n') == 11;
            if (!m_holding) {
                m_lockFile.clear();
            }
        }
    }
    ~HoldingProcess() { release(); }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    bool holding() const { return m_holding; }
    pid_t pid() const { return m_child; }
    const QString& lockFile() const { return m_lockFile; }
    // For Way::OwnPty: the slave side of its pseudo-terminal.
    const QString& ptyPath() const { return m_ptyPath; }

    // Ends the process at once: its lock file stays behind, stale, and so does an exclusive mode.
    void die() {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
    }

    void release() {
        if (!m_lockFile.isEmpty()) {
            QFile::remove(m_lockFile);
            m_lockFile.clear();
        }
        if (m_release >= 0) {
            ::close(m_release);
            m_release = -1;
        }
        if (m_child > 0) {
            ::waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
    }

    // The lock file that Qt SerialPort and its kin write for a device under /dev.
    static QString LockFilePath(const QString& devicePath) {
        QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : devicePath;
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        return QStringLiteral("/run/lock/LCK..") + name;
    }

private:
    bool hold(Way way, const QByteArray& path) {
        if (way == Way::LockFile) {
            return true;
        }
        if (way == Way::OwnPty) {
            m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
            return m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0 &&
                   ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK) >= 0;
        }
        m_descriptor = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_descriptor < 0) {
            return false;
        }
        switch (way) {
        case Way::Exclusive:
            return ::ioctl(m_descriptor, TIOCEXCL) == 0;
        case Way::AdvisoryLock:
            return ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
        case Way::RecordLock: {
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            return ::fcntl(m_descriptor, F_SETLK, &whole) == 0;
        }
        default:
            return true;
        }
    }

    pid_t m_child = -1;
    int m_release = -1;
    int m_master = -1;     // in the child, for Way::OwnPty
    int m_descriptor = -1; // in the child: the device it opened
    bool m_holding = false;
    QString m_lockFile;
    QString m_ptyPath;
};

// What a plain open of path in another process gives now: 0, or its errno. The other process has no
// privilege that passes an exclusive mode (the kernel lets CAP_SYS_ADMIN through), even when the
// tests run as root.
inline int OpenErrorElsewhere(const QString& path) {
    int result[2];
    if (::pipe(result) != 0) {
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct capabilities[2] = {};
        if (::syscall(SYS_capget, &header, capabilities) == 0) {
            capabilities[CAP_SYS_ADMIN / 32].effective &= ~(1U << (CAP_SYS_ADMIN % 32));
            (void)::syscall(SYS_capset, &header, capabilities);
        }
        const int descriptor = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const int error = descriptor >= 0 ? 0 : errno;
        (void)!::write(result[1], &error, sizeof error);
        ::_exit(0);
    }
    ::close(result[1]);
    int error = -1;
    if (child < 0 || ::read(result[0], &error, sizeof error) != sizeof error) {
        error = -1;
    }
    ::close(result[0]);
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    return error;
}

} // namespace testsupport
