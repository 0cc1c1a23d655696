/*
 * Carries SIGINT and SIGTERM through a pipe, one byte each holding the signal's number. The pipe
 * is opened before the handlers are set and closed after they are reset, so WriteSignal has an end
 * to write to.
 */
#include "app/stopsignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace app {

namespace {

// Global because a handler receives only the number; a second StopSignals finds it in use and
// stays not ok().
int pipeEnds[2] = {-1, -1};

void WriteSignal(int number) {
    // write() may change errno under the interrupted code.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void Catch(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    Catch(SIGINT, WriteSignal);
    Catch(SIGTERM, WriteSignal);
}

StopSignals::~StopSignals() {
    if (!m_notifier) {
        return;
    }
    Catch(SIGINT, SIG_DFL);
    Catch(SIGTERM, SIG_DFL);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::readPipe() {
    unsigned char byte = 0;
    bool any = false;
    // Empties the non-blocking pipe: signals that piled up give one stop().
    while (::read(pipeEnds[0], &byte, 1) == 1) {
        m_received = byte == SIGINT ? "SIGINT" : "SIGTERM";
        any = true;
    }
    if (any) {
        emit stop();
    }
}

} // namespace app
