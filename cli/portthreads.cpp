/*
 * Runs a command's work on each port with a session of its own and gathers the outcomes in port
 * order. A single port runs on the calling thread; several get a thread each while the caller runs
 * an event loop until the last one finishes. The threads share the outcome list, each writing only
 * its own element.
 */
#include "cli/portthreads.h"

#include <memory>
#include <vector>

#include <QEventLoop>
#include <QThread>

#include "cli/exitcode.h"
#include "cli/frametrace.h"
#include "cli/outputname.h"
#include "cli/report.h"

namespace cli {

namespace {

PortOutcome RunPort(const Invocation& invocation, app::StopSignals& stop, const PortWork& work,
                    std::size_t index) {
    const Bus& bus = invocation.buses.at(static_cast<qsizetype>(index));
    // Outlives the session that reports to it; with several ports each line names its port.
    FrameTrace trace(invocation.buses.size() > 1 ? PortFileName(master::ResolvePort(bus.port)) : QString());
    master::Session session(LineOf(invocation, bus));
    session.setNotice([](const QString& text) { WriteError(QStringLiteral("vt28c71: ") + text + u'\n'); });
    if (invocation.verbose) {
        session.setLineObserver(&trace);
    }
    // Connecting before reading received() leaves no gap: an earlier signal is caught by the test
    // below, a later one by the connection.
    const QMetaObject::Connection stopping =
        QObject::connect(&stop, &app::StopSignals::stop, &session.master(), &master::Master::abort);
    if (*stop.received() != 0) {
        session.master().abort(); // the signal came before this port's thread was under way
    }
    PortOutcome outcome = work(bus, index, session);
    QObject::disconnect(stopping);
    return outcome;
}

} // namespace

master::LineOptions LineOf(const Invocation& invocation, const Bus& bus) {
    master::LineOptions line = invocation.line;
    line.port = bus.port;
    line.address = bus.addresses.first();
    return line;
}

QList<PortOutcome> OnEveryPort(const Invocation& invocation, app::StopSignals& stop,
                               const PortWork& work) {
    const std::size_t ports = static_cast<std::size_t>(invocation.buses.size());
    // Sized before any thread starts, so no element moves while the threads write to it.
    QList<PortOutcome> outcomes(static_cast<qsizetype>(ports));
    if (ports == 1) {
        outcomes[0] = RunPort(invocation, stop, work, 0);
        return outcomes;
    }
    QEventLoop allDone;
    std::size_t running = ports;
    std::vector<std::unique_ptr<QThread>> threads;
    for (std::size_t i = 0; i < ports; ++i) {
        threads.emplace_back(QThread::create(
            [&, i] { outcomes[static_cast<qsizetype>(i)] = RunPort(invocation, stop, work, i); }));
        // With allDone as context the countdown runs in the caller's thread, so running needs no
        // lock; three ports count 2, 1, 0 and then quit.
        QObject::connect(threads.back().get(), &QThread::finished, &allDone, [&] {
            if (--running == 0) {
                allDone.quit();
            }
        });
    }
    for (const auto& thread : threads) {
        thread->start();
    }
    allDone.exec(); // the stop signals are seen here and passed on to every port
    // finished is emitted just before a thread ends, and destroying a QThread that still runs is
    // fatal, so each is waited for.
    for (const auto& thread : threads) {
        thread->wait();
    }
    return outcomes;
}

// Rank decides, not list order: ExitException followed by ExitBadReply gives ExitBadReply. Other
// failures count only when none of the four occurs, and an empty list gives ExitDone.
int CombinedStatus(const QList<int>& statuses) {
    for (const int first : {int(ExitUsage), int(ExitPort), int(ExitBadReply), int(ExitException)}) {
        if (statuses.contains(first)) {
            return first;
        }
    }
    for (const int status : statuses) {
        if (status != ExitDone) {
            return status;
        }
    }
    return ExitDone;
}

} // namespace cli
