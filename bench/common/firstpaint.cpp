/*
 * Reports the moment a window has first been painted, with the state of the COM1 device, as one
 * line on standard output, then ends the event loop. The event filter sees the paint coming and
 * leaves the report to a zero timer, which calls Com1State.
 */
#include "bench/common/firstpaint.h"

#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

namespace bench {

FirstPaintReporter::FirstPaintReporter(QObject* window) : QObject(window) {
    window->installEventFilter(this);
}

bool FirstPaintReporter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_seen) {
        // Set at once, so that a second paint before the timer fires does not queue a second
        // report.
        m_seen = true;
        // Runs after this paint pass has finished.
        QTimer::singleShot(0, this, [] {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
            std::printf("painted %lld port=%s\n", ns, Com1State());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return false;
}

const char* Com1State() {
    const QString ports = qEnvironmentVariable("VT28C71_PORTS");
    if (ports.isEmpty())
        return "none";
    // The text before the first colon, with links resolved, because the entries in /proc/self/fd
    // point at the real path. It is empty when the device does not exist, and the answer is then
    // "closed".
    const QString device = QFileInfo(ports.section(':', 0, 0)).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (!device.isEmpty() && fd.symLinkTarget() == device)
            return "open";
    }
    return "closed";
}

} // namespace bench
