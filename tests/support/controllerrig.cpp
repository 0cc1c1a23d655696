/*
 * Measures a controller form while it works on a serial port: the cost and outcome of its OnComm
 * events, the longest stretches between turns of the event loop, and the memory in use. The rig
 * connects one probe slot before the form is built and another after it, so the form's own
 * handling falls between two clock readings. The loop probe works independently, from a timer.
 * Both read thread CPU time beside wall time, which separates work from waiting.
 */
#include "tests/support/controllerrig.h"

#include <algorithm>
#include <ctime>

#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (g++ installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "tests/support/replyoracle.h"

namespace testsupport {

namespace {
// Counts from the first call, so only the difference between two calls means anything.
std::int64_t WallNs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

int Waiting(const serial::SerialPort& port) {
    const auto count = port.InBufferCount();
    return count ? *count : -1;
}
} // namespace

std::int64_t ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::int64_t ResidentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field counts resident pages: 300 pages of 4096 bytes give 300 * 4 = 1200 KiB.
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

std::int64_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps separately are counted in hblkhd alone, so both sums are
    // needed.
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

OnCommProbe::OnCommProbe(serial::SerialPort& port, const controller::MainView& view)
    : m_port(port), m_view(view) {
    using Field = controller::MainView::Field;
    QObject::connect(&m_port, &serial::SerialPort::OnComm, &m_context, [this] {
        CommRecord record;
        const auto code = m_port.CommEvent();
        record.code = code ? *code : std::int16_t{-1};
        record.waiting = Waiting(m_port);
        m_records.append(record);
        // The value fields before the handler, for the replies that leave one of them as it was.
        m_value0Before = m_view.text(Field::txtValue0);
        m_value1Before = m_view.text(Field::txtValue1);
        // The clocks are read last here and first in closeBracket(), so the probe's own copying is
        // not charged to the handler.
        m_wallStart = WallNs();
        m_cpuStart = ThreadCpuNs();
    });
}

// Call it once, after the form has connected its handler: Qt runs slots in connection order, and a
// slot connected earlier would stop the clocks too soon. The form is held by reference and must
// outlive the events.
void OnCommProbe::closeBracket(const controller::frmMain& form) {
    using Field = controller::MainView::Field;
    QObject::connect(&m_port, &serial::SerialPort::OnComm, &m_context, [this, &form] {
        CommRecord& record = m_records.last();
        record.cpuNs = ThreadCpuNs() - m_cpuStart;
        record.wallNs = WallNs() - m_wallStart;
        const QString state = m_view.text(Field::txtState);
        record.value0 = m_view.text(Field::txtValue0);
        record.value1 = m_view.text(Field::txtValue1);
        // Longer text is not kept, so countShowing() cannot find it; shownBytes below is still
        // taken from the full text.
        if (state.size() <= CommRecord::KeptStateLength) {
            record.state = state;
        }
        if (record.code != serial::comEvReceive) {
            return;
        }
        const std::optional<QByteArray> shown = ParseReceiveText(state);
        record.shownBytes = shown ? static_cast<int>(shown->size()) : -1;
        // Otherwise decodedAsShown stays as the record was created, because no comparison was
        // made.
        if (shown && form.CmdMode == 1 && m_view.text(Field::txtStartID) == QStringLiteral("0")) {
            record.decodedAsShown =
                ValuesFit(*shown, record.value0, record.value1, m_value0Before, m_value1Before);
        }
    });
}

int OnCommProbe::countOf(std::int16_t code) const {
    return static_cast<int>(std::count_if(m_records.begin(), m_records.end(),
                                          [code](const CommRecord& r) { return r.code == code; }));
}

int OnCommProbe::countShowing(const QString& state) const {
    return static_cast<int>(std::count_if(m_records.begin(), m_records.end(), [&state](const CommRecord& r) {
        return r.code == serial::comEvReceive && r.state == state;
    }));
}

std::int64_t OnCommProbe::longestWallNs() const {
    std::int64_t longest = 0;
    for (const CommRecord& record : m_records) {
        longest = std::max(longest, record.wallNs);
    }
    return longest;
}

std::int64_t OnCommProbe::longestCpuNs() const {
    std::int64_t longest = 0;
    for (const CommRecord& record : m_records) {
        longest = std::max(longest, record.cpuNs);
    }
    return longest;
}

bool PortOpen(const serial::SerialPort& port) {
    const auto open = port.PortOpen();
    return open && *open;
}

// Members are initialised in the order the header declares them, not the order listed here; probe
// has to come before form there, or its opening slot would run after the form's handler.
ControllerRig::ControllerRig(serial::SerialPort& port) : probe(port, view), form(view, port) {
    // A run against the simulator shows megabytes of receive text (a flood): no event log.
    view.setKeepEvents(false);
    probe.closeBracket(form);
    view.attach(form);
}

int ControllerRig::polls() const {
    return view.caption(controller::MainView::Caption::lblCounter).toInt();
}

int ControllerRig::events() const {
    return view.caption(controller::MainView::Caption::lblErrCounter).toInt();
}

LoopProbe::LoopProbe(const serial::SerialPort* port) : m_port(port) {
    // An interval of 0 fires once per pass of the event loop, after the events already waiting.
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
}

void LoopProbe::start() {
    m_lastWall = WallNs();
    m_lastCpu = ThreadCpuNs();
    m_timer.start();
}

void LoopProbe::turn() {
    const std::int64_t wall = WallNs();
    const std::int64_t cpu = ThreadCpuNs();
    // A mark at 5 ms and a turn at 12 ms make a stretch of 7 ms spent outside this probe.
    m_longestWall = std::max(m_longestWall, wall - m_lastWall);
    m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
    if (m_port != nullptr) {
        m_mostWaiting = std::max(m_mostWaiting, Waiting(*m_port));
    }
    // Samples turns 0, 16, 32 and so on, since reading /proc on each turn would be costly; a peak
    // between samples goes unseen.
    if (m_turns++ % 16 == 0) {
        m_mostResident = std::max(m_mostResident, ResidentKiB());
        m_mostHeap = std::max(m_mostHeap, LiveHeapBytes());
    }
    // Measured after the bookkeeping, so the probe's own work is not charged to the next stretch.
    m_lastWall = WallNs();
    m_lastCpu = ThreadCpuNs();
}

} // namespace testsupport
