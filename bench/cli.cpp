// The command-line program vt28c71 as a whole process, against the simulated sensor:
// - read: one reading, spawn to exit, beside mbpoll doing the same read of the same line (runs
//   alternate, medians compared), with idle processes started until the machine has 300, each
//   holding a few descriptors, as the search for a port's holders looks at every one of them;
// - log --interval 0: exchanges a second in the record it writes (from the first exchange's
//   elapsed time to the last's, so its start-up is left out), beside the libmodbus loop of
//   bench-roundtrip on the same line; blocks alternate, masters pinned to one processor and the
//   simulator to another;
// - log --interval 0 with 8 modules on one bus, the simulator paced at 9600 baud: exchanges a second
//   against the wire bound ((request + reply + 3.5) characters and the turnaround, per exchange);
//   and with one of them silent, the rounds in which the silent module is asked against the bound
//   of the other 7 plus its timeout;
// - scan of addresses --scan-from to 250 at 9600 baud, the simulator paced at the wire and one
//   module at 250: the whole run beside the addresses times (request wire time + the scan's
//   timeout), and that timeout beside the reply's wire time plus 30 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench/common/childrun.h"
#include "bench/common/modbuspeer.h"
#include "bench/common/options.h"
#include "bench/common/pinning.h"
#include "bench/common/report.h"
#include "bench/common/simulator.h"
#include "bench/common/stats.h"
#include "cli/commandline.h"
#include "master/session.h"
#include "protocol/linetiming.h"
#include "protocol/modbus.h"
#include "protocol/replyparser.h"
#include "protocol/requestframe.h"
#include "record/exchange.h"
#include "tests/support/recordfilereader.h"

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
const std::string Tool = VT_CLI_PATH;
constexpr int Baud = 9600;

bench::ChildRun MustRun(const std::vector<std::string>& argv, const char* expected) {
    bench::ChildRun run = bench::RunChild(argv);
    if (run.exitCode != 0 || run.output.find(expected) == std::string::npos)
        throw std::runtime_error(argv[0] + " " + argv[1] + " failed (exit " + std::to_string(run.exitCode) +
                                 "): " + run.output);
    return run;
}

constexpr int ProcessesForRead = 300;

int CountProcesses() {
    int count = 0;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            count += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
        }
        ::closedir(proc);
    }
    return count;
}

// Idle children, each with a few descriptors open (as most processes of a desktop have), until the
// machine has at least the given number of processes; they end with this object.
class IdleProcesses {
public:
    explicit IdleProcesses(int total) {
        for (int missing = total - CountProcesses(); missing > 0; --missing) {
            const pid_t child = ::fork();
            if (child == 0) {
                // Nothing of the benchmark's (its event loop's descriptors, the simulator's line).
                for (int descriptor = 3; descriptor < 1024; ++descriptor)
                    ::close(descriptor);
                int pipeEnds[2];
                (void)!::pipe(pipeEnds);
                for (int i = 0; i < 3; ++i)
                    (void)!::open("/dev/null", O_RDONLY | O_CLOEXEC);
                for (;;)
                    ::pause();
            }
            if (child < 0)
                break;
            m_children.push_back(child);
        }
    }
    ~IdleProcesses() {
        for (const pid_t child : m_children)
            ::kill(child, SIGKILL);
        for (const pid_t child : m_children)
            ::waitpid(child, nullptr, 0);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;
    std::size_t started() const { return m_children.size(); }

private:
    std::vector<pid_t> m_children;
};

void Read(int runs) {
    const IdleProcesses idle(ProcessesForRead);
    std::printf("# read: %d processes on the machine (%zu idle ones started)\n", CountProcesses(),
                idle.started());
    const bench::Simulator sim({"--pm25", "12.3", "--pm10", "45.6", "--seed", "1"});
    const std::string device = sim.devicePath().toStdString();
    const std::vector<std::string> tool{Tool, "read", "-p", device, "-b", std::to_string(Baud)};
    // Holding registers 0 and 1 of device 1 (-0: numbered from 0), 8N1, one poll.
    const std::vector<std::string> mbpoll{"mbpoll", "-m",   "rtu", "-a",  "1",  "-b", std::to_string(Baud),
                                          "-P",     "none", "-t",  "4",   "-0", "-r", "0",
                                          "-c",     "2",    "-1",  device};
    MustRun(tool, "PM2.5 12.3"); // unmeasured: shared libraries and the page cache warm up
    MustRun(mbpoll, "456");
    std::vector<double> toolMs, peerMs;
    for (int i = 0; i < runs; ++i) {
        toolMs.push_back(MustRun(tool, "PM2.5 12.3").milliseconds);
        peerMs.push_back(MustRun(mbpoll, "456").milliseconds);
    }
    const bench::Summary t = bench::Summarize(toolMs), p = bench::Summarize(peerMs);
    std::printf("# read, %d runs each: vt28c71 median %.2f max %.2f ms, mbpoll median %.2f max %.2f ms\n",
                runs, t.median, t.max, p.median, p.max);
    bench::PrintRow(bench::RatioRow("vt28c71 read, whole process, median (300 processes)", "ms", t.median,
                                    p.median, "mbpoll -1, same read", 0.5));
}

void Log(int polls, int blocks) {
    const bench::Simulator sim({"--pm25", "12.3", "--pm10", "45.6", "--seed", "1"});
    const std::string device = sim.devicePath().toStdString();
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    std::printf("# %s\n", bench::PinProcessors({sim.processId()}).c_str());
    QTemporaryDir folder;
    double toolExchanges = 0, toolSeconds = 0, peerPolls = 0, peerSeconds = 0;
    int notOk = 0, peerFailed = 0;
    for (int block = 0; block < blocks; ++block) {
        // vt28c71 log writes only a new file, never over one.
        const std::string file = folder.filePath(QStringLiteral("log%1.csv").arg(block)).toStdString();
        MustRun({Tool, "log", "-p", device, "-b", std::to_string(Baud), "--interval", "0", "--count",
                 std::to_string(polls), "--output", file},
                "");
        const testsupport::RecordFile record = testsupport::ReadRecordFile(QString::fromStdString(file));
        if (!record.ok() || record.rows.size() < 2)
            throw std::runtime_error("the record of vt28c71 log did not parse: " +
                                     record.error.toStdString());
        for (qsizetype row = 0; row < record.rows.size(); ++row)
            notOk += record.field(row, QStringLiteral("result")) != QLatin1String("ok");
        const double first = record.field(0, QStringLiteral("elapsed_s")).toDouble();
        const double last = record.field(record.rows.size() - 1, QStringLiteral("elapsed_s")).toDouble();
        toolExchanges += static_cast<double>(record.rows.size() - 1);
        toolSeconds += last - first;

        bench::LibmodbusMaster peer(device, Baud);
        if (!peer.error().empty())
            throw std::runtime_error("libmodbus: " + peer.error());
        std::vector<double> ms;
        const auto start = std::chrono::steady_clock::now();
        peerFailed += peer.run(polls, ms);
        peerSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peerPolls += polls;
    }
    sched_setaffinity(0, sizeof before, &before);
    const double toolRate = toolSeconds > 0 ? toolExchanges / toolSeconds : 0;
    const double peerRate = peerSeconds > 0 ? peerPolls / peerSeconds : 0;
    std::printf(
        "# log --interval 0: %.0f exchanges in %.3f s (%d not ok); libmodbus %.0f polls in %.3f s (%d "
        "failed)\n",
        toolExchanges, toolSeconds, notOk, peerPolls, peerSeconds, peerFailed);
    // Here the tool must be at least as fast: the ratio of the peer's rate to the tool's at most 1.
    bench::Row row = bench::JudgedRow("vt28c71 log --interval 0", "polls/s", toolRate, peerRate,
                                      "libmodbus loop", ">= 1.0 x", toolRate >= peerRate && notOk == 0);
    bench::PrintRow(row);
}

// The record of a log run, read back; throws when it does not parse.
testsupport::RecordFile LogRecord(const std::string& file) {
    const testsupport::RecordFile record = testsupport::ReadRecordFile(QString::fromStdString(file));
    if (!record.ok() || record.rows.size() < 2)
        throw std::runtime_error("the record of vt28c71 log did not parse: " + record.error.toStdString());
    return record;
}

void Bus(int rounds) {
    constexpr int Modules = 8;
    constexpr int TurnaroundMs = 2;
    const double charMs =
        Milliseconds(protocol::CharacterTime(Baud, protocol::PlainCharacterBits)).count(); // the bus runs 8N1
    const double exchangeMs =
        (protocol::RequestLength + protocol::MeasurementReplyLength(2) + 3.5) * charMs + TurnaroundMs;
    const QStringList paced{"--modules",
                            "1-8",
                            "--pace",
                            "--baud",
                            QString::number(Baud),
                            "--turnaround",
                            QString::number(TurnaroundMs),
                            "--seed",
                            "1"};
    QTemporaryDir folder;
    {
        const bench::Simulator sim(paced);
        const std::string file = folder.filePath(QStringLiteral("bus.csv")).toStdString();
        MustRun({Tool, "log", "-p", sim.devicePath().toStdString(), "-a", "1-8", "--interval", "0", "--count",
                 std::to_string(rounds), "--output", file},
                "");
        const testsupport::RecordFile record = LogRecord(file);
        int notOk = 0;
        for (qsizetype row = 0; row < record.rows.size(); ++row)
            notOk += record.field(row, QStringLiteral("result")) != QLatin1String("ok");
        const double seconds = record.field(record.rows.size() - 1, QStringLiteral("elapsed_s")).toDouble() -
                               record.field(0, QStringLiteral("elapsed_s")).toDouble();
        const double rate = static_cast<double>(record.rows.size() - 1) / seconds;
        const double bound = 1000 / exchangeMs;
        std::printf("# bus of %d: %lld exchanges in %.3f s (%d not ok); the wire bound %.2f ms an exchange\n",
                    Modules, static_cast<long long>(record.rows.size()), seconds, notOk, exchangeMs);
        bench::PrintRow(bench::JudgedRow("vt28c71 log, 8 modules at 9600", "exch/s", rate, bound,
                                         "wire bound", ">= 0.95 x", rate >= 0.95 * bound && notOk == 0));
    }
    const bench::Simulator sim(paced + QStringList{"--module", "8:silent"});
    const std::string file = folder.filePath(QStringLiteral("silent.csv")).toStdString();
    // Rounds 1 to 3 ask the silent module, then one in ten: 13, 23, ...
    // Exit 2: module 8 never answered.
    const bench::ChildRun silent =
        bench::RunChild({Tool, "log", "-p", sim.devicePath().toStdString(), "-a", "1-8", "--interval", "0",
                         "--count", std::to_string(std::max(rounds, 24)), "--output", file});
    if (silent.exitCode != 2)
        throw std::runtime_error("vt28c71 log with a silent module: exit " + std::to_string(silent.exitCode) +
                                 ": " + silent.output);
    const testsupport::RecordFile record = LogRecord(file);
    master::LineOptions line;
    line.baud = Baud;
    const double timeoutMs =
        Milliseconds(master::Session(line).timeout(protocol::MeasurementReplyLength(2))).count();
    // A round runs from one request to module 1 to the next; the first is left out (the line opening).
    std::vector<double> silentRounds;
    double roundStart = -1;
    bool silentAsked = false;
    int round = 0;
    for (qsizetype row = 0; row < record.rows.size(); ++row) {
        const double at = record.field(row, QStringLiteral("elapsed_s")).toDouble() * 1000;
        const QString address = record.field(row, QStringLiteral("address"));
        if (address == QLatin1String("1")) {
            if (roundStart >= 0 && silentAsked && round > 1)
                silentRounds.push_back(at - roundStart);
            roundStart = at;
            silentAsked = false;
            ++round;
        }
        silentAsked = silentAsked || address == QLatin1String("8");
    }
    if (silentRounds.empty())
        throw std::runtime_error("no whole round with the silent module asked");
    const double worst = *std::max_element(silentRounds.begin(), silentRounds.end());
    const double limit = (Modules - 1) * exchangeMs + timeoutMs;
    std::printf("# bus of %d, module 8 silent: %zu rounds asking it, the longest %.1f ms; 7 x %.2f ms + "
                "timeout %.1f ms\n",
                Modules, silentRounds.size(), worst, exchangeMs, timeoutMs);
    bench::PrintRow(bench::RatioRow("vt28c71 log, a round with a silent module", "ms", worst, limit,
                                    "7 exchanges + timeout", 1.05));
}

void Scan(int from) {
    constexpr int Module = 250;
    const bench::Simulator sim(
        {"--address", QString::number(Module), "--pace", "--baud", QString::number(Baud), "--seed", "1"});
    const std::string device = sim.devicePath().toStdString();
    // The timeout the scan waits at an address where nothing answers, as the program works it out.
    master::LineOptions line;
    line.port = sim.devicePath();
    line.baud = Baud;
    const master::Session session(line);
    const protocol::RequestFrame poll =
        protocol::MeasurementPollFrame(1, protocol::FunctionReadHolding, 0, 2);
    const int replyBytes = protocol::ExpectedReplyLength(poll);
    const double bits = record::CharacterBits(line.settings(Baud));
    const double timeoutMs = Milliseconds(session.scanTimeout(replyBytes)).count();
    const double requestMs =
        Milliseconds(protocol::WireTime(static_cast<int>(poll.size()), Baud, bits)).count();
    const double replyMs = Milliseconds(protocol::WireTime(replyBytes, Baud, bits)).count();
    const int addresses = Module - from + 1;

    const bench::ChildRun run = MustRun({Tool, "scan", "-p", device, "-b", std::to_string(Baud), "--from",
                                         std::to_string(from), "--to", std::to_string(Module)},
                                        "address 250 at 9600 baud");
    const double limit = addresses * (requestMs + timeoutMs);
    std::printf("# scan %d..%d: %.0f ms (%.2f ms an address); request %.2f ms + timeout %.2f ms on the wire; "
                "found: %s",
                from, Module, run.milliseconds, run.milliseconds / addresses, requestMs, timeoutMs,
                run.output.c_str());
    bench::PrintRow(bench::RatioRow("vt28c71 scan " + std::to_string(from) + "..250, module at 250", "ms",
                                    run.milliseconds, limit, "addresses x (request + timeout)", 1.2));
    bench::PrintRow(bench::JudgedRow("vt28c71 scan timeout", "ms", timeoutMs, replyMs + 30,
                                     "reply wire time + 30 ms", "<= limit", timeoutMs <= replyMs + 30));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::Options options(argc, argv, {"--runs", "--polls", "--blocks", "--scan-from", "--bus-rounds"},
                                 {});
    try {
        Read(static_cast<int>(options.number("--runs", 21)));
        Log(static_cast<int>(options.number("--polls", 5000)),
            static_cast<int>(options.number("--blocks", 4)));
        Bus(static_cast<int>(options.number("--bus-rounds", 60)));
        Scan(static_cast<int>(options.number("--scan-from", 1)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-cli: %s\n", e.what());
        return 1;
    }
    return 0;
}
