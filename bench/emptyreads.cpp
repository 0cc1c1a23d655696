// Empty reads: another reader on the same line takes most of the bytes, so the serial component is
// often told "readable" and then finds nothing, a thousand times a second: the pattern that a busy
// machine gives when polls discard what the event loop had just seen arrive. Measures the CPU time of
// the component's thread against a limit of a few percent of a core, and whether the port stayed
// open (nothing but the device itself may say that it is gone).
//   --seconds S   how long the stream runs (default 5)
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include <QCoreApplication>
#include <QTimer>

#include <fcntl.h>

#include "bench/common/options.h"
#include "bench/common/report.h"
#include "serial/ttyport.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr double CpuLimitPercent = 5;
constexpr auto ByteInterval = std::chrono::microseconds(500);

double ThreadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A pseudo-terminal with a second reader on its slave side, opened before the component opens it.
class SharedLine {
public:
    SharedLine() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        m_slave = ::ptsname(m_master);
        m_reader = ::open(m_slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_reader < 0) {
            throw std::runtime_error("cannot open " + m_slave);
        }
    }
    ~SharedLine() {
        stop();
        ::close(m_reader);
        ::close(m_master);
    }
    const std::string& slave() const { return m_slave; }

    // A byte every ByteInterval into the line, and the other reader taking what it can.
    void start() {
        m_writer = std::thread([this] {
            while (m_running) {
                (void)!::write(m_master, "x", 1);
                std::this_thread::sleep_for(ByteInterval);
            }
        });
        m_thief = std::thread([this] {
            char bytes[256];
            while (m_running) {
                pollfd entry{m_reader, POLLIN, 0};
                if (::poll(&entry, 1, 100) > 0 && ::read(m_reader, bytes, sizeof bytes) > 0) {
                    ++m_taken;
                }
            }
        });
    }
    void stop() {
        m_running = false;
        if (m_writer.joinable()) {
            m_writer.join();
        }
        if (m_thief.joinable()) {
            m_thief.join();
        }
    }

private:
    int m_master = -1;
    int m_reader = -1;
    std::string m_slave;
    std::atomic<bool> m_running{true};
    std::atomic<long> m_taken{0};
    std::thread m_writer;
    std::thread m_thief;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::Options options(argc, argv, {"--seconds"}, {});
    const double seconds = options.number("--seconds", 5);
    try {
        SharedLine line;
        qputenv("VT28C71_PORTS", QByteArray::fromStdString(line.slave()));
        serial::TtyPort port;
        long received = 0;
        QObject::connect(&port, &serial::SerialPort::OnComm, [&] {
            if (port.CommEvent().value() == serial::comEvReceive) {
                received += port.Input().value().size();
            }
        });
        (void)port.setRThreshold(1);
        if (const serial::Status opened = port.setPortOpen(true); !opened) {
            throw std::runtime_error("the port did not open: " + opened.reason().toStdString());
        }
        line.start();
        const double cpuBefore = ThreadCpuSeconds();
        const Clock::time_point wallBefore = Clock::now();
        QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
        app.exec();
        const double cpu = ThreadCpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        line.stop();
        const bool open = port.PortOpen().value();
        std::printf("# %.1f s, a byte every %lld us: the component received %ld bytes, the other reader "
                    "the rest\n",
                    wall, static_cast<long long>(ByteInterval.count()), received);
        const double percent = 100 * cpu / wall;
        bench::PrintRow(bench::JudgedRow("empty reads: CPU of the port's thread", "% core", percent,
                                         CpuLimitPercent, "limit", "<= 5 %", percent <= CpuLimitPercent));
        bench::PrintRow(bench::JudgedRow("empty reads: port still open", "", open ? 1 : 0, 1, "healthy line",
                                         "= 1", open));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench-emptyreads: %s\n", error.what());
        return 1;
    }
    return 0;
}
