#pragma once

#include <cerrno>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

// A pseudo-terminal whose master side the test holds: the component under test opens the slave
// path like any serial device, and what the test writes to the master arrives there byte for byte.
class PtyPair {
public:
    PtyPair() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            closeMaster();
            return;
        }
        if (const char* name = ::ptsname(m_master)) {
            m_slavePath = QString::fromLocal8Bit(name);
        }
        // Raw, so that no byte is translated or taken as a control character; non-blocking, so that
        // writes and reads can let the event loop run while the other side catches up.
        termios raw{};
        ::tcgetattr(m_master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_master, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    const QString& slavePath() const { return m_slavePath; }
    // For a writer on another thread; the master is non-blocking.
    int masterDescriptor() const { return m_master; }

    // The far end hangs up: the slave side sees a hang-up.
    void closeMaster() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

    // Writes every byte, running the event loop whenever the pseudo-terminal is full.
    bool write(const QByteArray& bytes, int timeoutMs = 20000) {
        const QDeadlineTimer deadline(timeoutMs);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(m_master, bytes.constData() + done, bytes.size() - done);
            if (written > 0) {
                done += written;
            } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else if (deadline.hasExpired()) {
                return false;
            } else {
                letOthersRun();
            }
        }
        return true;
    }

    // Reads from the master, running the event loop, until the bytes read end with `ending` or the
    // time is up; returns everything read.
    QByteArray readUntilEnding(const QByteArray& ending, int timeoutMs = 20000) {
        const QDeadlineTimer deadline(timeoutMs);
        QByteArray received;
        char chunk[4096];
        while (!received.endsWith(ending) && !deadline.hasExpired()) {
            const ssize_t count = ::read(m_master, chunk, sizeof chunk);
            if (count > 0) {
                received.append(chunk, count);
            } else {
                letOthersRun();
            }
        }
        return received;
    }

    // Bytes the master can read right now, without waiting.
    QByteArray readNow() {
        QByteArray received;
        char chunk[4096];
        ssize_t count = 0;
        while ((count = ::read(m_master, chunk, sizeof chunk)) > 0) {
            received.append(chunk, count);
        }
        return received;
    }

    // The slave's line settings (termios requests on the master act on the slave).
    termios slaveSettings() const {
        termios settings{};
        ::tcgetattr(m_master, &settings);
        return settings;
    }

private:
    static void letOthersRun() {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }

    int m_master = -1;
    QString m_slavePath;
};

} // namespace testsupport
