#pragma once

#include <cerrno>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "tests/serial/ptypair.h"
#include "tests/support/simprocess.h"

namespace testsupport {

// A station's line on which modules are plugged and unplugged while the port stays open: the
// program under test opens linePath() once; each plug() starts a fresh simulator and joins its
// pseudo-terminal to the line, byte for byte both ways; unplug() takes it off again, after which
// the line is silent (what is sent then goes nowhere). Runs on the test's event loop.
class ModuleSwap {
public:
    ModuleSwap() {
        // Held open so that the line's master side never reads a hang-up while the program has not
        // opened it yet or has closed it: the holder of the master is the line's far end, no rival.
        m_lineHold = ::open(m_line.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        m_lineNotifier = std::make_unique<QSocketNotifier>(m_line.masterDescriptor(), QSocketNotifier::Read);
        QObject::connect(m_lineNotifier.get(), &QSocketNotifier::activated, [this] { fromLine(); });
    }
    ~ModuleSwap() {
        unplug();
        m_lineNotifier.reset();
        if (m_lineHold >= 0) {
            ::close(m_lineHold);
        }
    }
    ModuleSwap(const ModuleSwap&) = delete;
    ModuleSwap& operator=(const ModuleSwap&) = delete;

    bool ok() const { return m_line.ok() && m_lineHold >= 0; }
    const QString& linePath() const { return m_line.slavePath(); }

    // A new module on the line, as the simulator's options make it; false (with error()) when it
    // does not come up.
    bool plug(const QStringList& options) {
        unplug();
        m_sim = std::make_unique<SimProcess>();
        if (!m_sim->start(options)) {
            m_error = m_sim->error();
            return false;
        }
        m_module =
            ::open(m_sim->devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_module < 0) {
            m_error = QStringLiteral("cannot open %1").arg(m_sim->devicePath());
            return false;
        }
        termios raw{};
        ::tcgetattr(m_module, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_module, TCSANOW, &raw);
        m_moduleNotifier = std::make_unique<QSocketNotifier>(m_module, QSocketNotifier::Read);
        QObject::connect(m_moduleNotifier.get(), &QSocketNotifier::activated, [this] { fromModule(); });
        return true;
    }

    void unplug() {
        m_moduleNotifier.reset();
        if (m_module >= 0) {
            ::close(m_module);
            m_module = -1;
        }
        if (m_sim) {
            m_sim->stop();
            m_sim.reset();
        }
    }

    const QString& error() const { return m_error; }

    // Runs the event loop until `requests` more requests have gone out on the empty line (the
    // program has seen the module go), or the time is up; false then.
    bool waitUnheard(int requests, int timeoutMs = 60000) {
        const qsizetype until = m_unheardBytes + requests * RequestBytes;
        QDeadlineTimer deadline(timeoutMs);
        while (m_unheardBytes < until && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        return m_unheardBytes >= until;
    }

private:
    void fromLine() {
        const QByteArray bytes = m_line.readNow();
        if (m_module >= 0) {
            WriteAll(m_module, bytes);
        } else {
            m_unheardBytes += bytes.size();
        }
    }

    void fromModule() {
        char chunk[4096];
        const ssize_t count = ::read(m_module, chunk, sizeof chunk);
        if (count > 0) {
            m_line.write(QByteArray(chunk, count));
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            m_moduleNotifier->setEnabled(false); // the simulator went away
        }
    }

    static void WriteAll(int descriptor, const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(descriptor, bytes.constData() + done, bytes.size() - done);
            if (written > 0) {
                done += written;
            } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            }
        }
    }

    static constexpr qsizetype RequestBytes = 8;

    PtyPair m_line;
    qsizetype m_unheardBytes = 0;
    int m_lineHold = -1;
    std::unique_ptr<QSocketNotifier> m_lineNotifier;
    std::unique_ptr<SimProcess> m_sim;
    int m_module = -1;
    std::unique_ptr<QSocketNotifier> m_moduleNotifier;
    QString m_error;
};

} // namespace testsupport
