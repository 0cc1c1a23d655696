// Polling for a long run: every module of every port in turn, each exchange written to its port's
// record as it closes, the checks and statistics kept per module, a summary at the end.

#include <csignal>
#include <map>
#include <mutex>

#include <QDateTime>
#include <QFileInfo>

#include "cli/bussummary.h"
#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/openproblem.h"
#include "cli/outputname.h"
#include "cli/portthreads.h"
#include "cli/recordoutput.h"
#include "cli/report.h"
#include "cli/runsummary.h"
#include "cli/schedule.h"
#include "cli/statusline.h"
#include "master/buspoller.h"
#include "master/collision.h"
#include "protocol/requestframe.h"
#include "record/modulerecords.h"
#include "record/portdescription.h"
#include "record/spread.h"

namespace cli {

namespace {

// The status line is redrawn at most this often, however fast the line polls.
constexpr std::chrono::milliseconds StatusEvery{100};
// A shared address is named once its replies came garbled this often.
constexpr std::uint64_t CollisionAfter = 3;
// How often a device that went away is looked for: a few times a second.
constexpr std::chrono::milliseconds LookForDeviceEvery{250};

// "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/...)", "/tmp/vt28c71 = /dev/pts/3" for a link, or the path.
QString PortText(const master::PortTarget& target) {
    return record::DescribePort(target.name(), QFileInfo(target.device).canonicalFilePath());
}

std::chrono::seconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
}

// The status lines of several ports, one line on the terminal: each port's thread hands in its text,
// the text shown is all of them.
class StatusBoard {
public:
    explicit StatusBoard(qsizetype ports) : m_texts(ports) {}
    void show(qsizetype port, const QString& text) {
        const std::lock_guard lock(m_mutex);
        m_texts[port] = text;
        m_line.show(m_texts.join(QStringLiteral(" || ")));
    }
    bool enabled() const { return m_line.enabled(); }
    void clear() {
        const std::lock_guard lock(m_mutex);
        m_line.clear();
    }

private:
    std::mutex m_mutex;
    QStringList m_texts;
    StatusLine m_line;
};

// What a module's run came to, beside its statistics.
struct ModuleOutcome {
    std::optional<Transaction> lastFailure;
    bool anyAnswer = false;
    master::AddressHealth health;
};

class LogRun {
public:
    LogRun(const Invocation& invocation, const Bus& bus, Session& session, QString outputPath);
    // status: where the status line goes (several ports share one); null: none.
    PortOutcome run(StatusBoard* board, qsizetype port);

private:
    bool openOutput();
    void record(const Transaction& attempt);
    void record(record::Exchange exchange);
    void recordLine(record::Result result, Clock::time_point at);
    bool reconnect();
    void afterRound(const QList<master::BusPoller::Poll>& polls);
    void poll();
    QList<BusModule> busModules() const;
    QString statusText() const;
    PortOutcome finish();

    const Invocation& m_invocation;
    const Bus& m_bus;
    Session& m_session;
    QString m_outputPath;
    record::RecordHeader m_header;
    RecordOutput m_output;
    record::ModuleRecords m_records;
    record::Spread m_spread;
    std::vector<record::Spread::Reading> m_readings; // the round's, for the spread
    std::map<std::uint8_t, ModuleOutcome> m_modules;
    std::optional<master::BusPoller> m_poller;
    StatusBoard* m_board = nullptr;
    qsizetype m_port = 0;
    Clock::time_point m_lastStatus{};
    bool m_writeFailed = false;
    std::optional<Clock::time_point> m_end;
    Schedule m_schedule;
    std::chrono::microseconds m_timeout{};
    QString m_errors;
    int m_losses = 0;
    Clock::duration m_withoutLine{};
};

LogRun::LogRun(const Invocation& invocation, const Bus& bus, Session& session, QString outputPath)
    : m_invocation(invocation), m_bus(bus), m_session(session), m_outputPath(std::move(outputPath)),
      m_schedule(invocation.interval, std::nullopt) {
    m_header.program = QStringLiteral("vt28c71 " VT_VERSION);
    m_header.port = PortText(session.target());
    m_header.line = record::LineText(serial::SettingsText(LineOf(invocation, bus).settings(LineOf(invocation, bus).baud)));
    m_header.started = QDateTime::currentDateTime();
    m_header.startedAt = Clock::now();
    if (bus.addresses.size() > 1) {
        m_header.modules = master::AddressListText(bus.addresses);
    }
    if (invocation.duration) {
        m_end = m_header.startedAt + *invocation.duration;
    }
    m_schedule = Schedule(invocation.interval, m_end);
    m_timeout = session.timeout(protocol::MeasurementReplyLength(2));
    for (const std::uint8_t address : bus.addresses) {
        m_modules[address].health.address = address;
    }
}

bool LogRun::openOutput() {
    if (m_output.open(m_outputPath, m_header, m_invocation.force)) {
        return true;
    }
    if (m_output.toStandardOutput()) {
        PrintError(QStringLiteral("cannot write the record to standard output: %1").arg(m_output.error()),
                   Context(m_session),
                   QStringLiteral("check where it goes (a full disk?), or name a file with -o"));
    } else {
        PrintError(
            QStringLiteral("cannot create the record file %1: %2").arg(m_outputPath, m_output.error()),
            Context(m_session),
            QStringLiteral("name a new file in a writable folder with -o, or add --force to replace one"));
    }
    return false;
}

void LogRun::record(const Transaction& attempt) {
    if (const auto found = m_modules.find(attempt.request[0]); found != m_modules.end()) {
        master::AddressHealth& health = found->second.health;
        ++health.exchanges;
        health.answered += attempt.answered() ? 1 : 0;
        health.garbled += master::Garbled(attempt.result()) ? 1 : 0;
    }
    record(attempt.exchange);
}

void LogRun::record(record::Exchange exchange) {
    m_records.add(m_bus.port, exchange);
    if (!m_writeFailed && !m_output.write(exchange)) {
        m_writeFailed = true;
        m_session.master().abort();
    }
    if (!m_invocation.quiet && m_board && m_board->enabled() && Clock::now() - m_lastStatus >= StatusEvery) {
        m_lastStatus = Clock::now();
        m_board->show(m_port, statusText());
    }
}

void LogRun::recordLine(record::Result result, Clock::time_point at) {
    record::Exchange line;
    line.sent = at;
    line.result = result;
    record(std::move(line));
}

// The device went away: a line-lost row, the wait for it on the status line, and once it is back
// (and opens) the device it came back as and a line-back row. False when the run ended first.
bool LogRun::reconnect() {
    master::Master& master = m_session.master();
    const Clock::time_point lost = Clock::now();
    recordLine(record::Result::LineLost, lost);
    ++m_losses;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (master.aborted() || m_writeFailed || (m_end && now >= *m_end)) {
            m_withoutLine += now - lost;
            return false;
        }
        if (m_session.deviceBack() && !m_session.open(m_session.baud())) {
            break;
        }
        if (!m_invocation.quiet && m_board && m_board->enabled()) {
            m_board->show(m_port, QStringLiteral("waiting for %1 to come back: %2")
                                      .arg(m_session.waitPath(), ClockText(Since(lost))));
        }
        const Clock::time_point next = now + LookForDeviceEvery;
        master.waitUntil(m_end ? std::min(next, *m_end) : next);
    }
    const Clock::time_point back = Clock::now();
    m_withoutLine += back - lost;
    if (!m_writeFailed && !m_output.writeEvent(back, QStringLiteral("port: ") + PortText(m_session.target()))) {
        m_writeFailed = true;
        master.abort();
    }
    m_records.lineOpened(m_bus.port, back);
    recordLine(record::Result::LineBack, back);
    return true;
}

void LogRun::afterRound(const QList<master::BusPoller::Poll>& polls) {
    std::vector<record::Spread::Reading>& readings = m_readings;
    readings.clear();
    Clock::time_point at{};
    for (const master::BusPoller::Poll& poll : polls) {
        const Transaction& done = poll.transaction;
        if (done.ending == Ending::Aborted) {
            continue; // cut short: no verdict on the module
        }
        ModuleOutcome& module = m_modules[done.request[0]];
        if (done.answered()) {
            module.anyAnswer = true;
        } else {
            module.lastFailure = done;
        }
        // A second answer to one request: the garbled sign of two modules at one address.
        module.health.garbled += poll.afterReply.isEmpty() ? 0 : 1;
        if (done.ok() && done.exchange.pm25 && done.exchange.pm10) {
            readings.push_back({done.request[0], *done.exchange.pm25, *done.exchange.pm10});
            at = done.exchange.sent;
        }
    }
    m_spread.add(at, readings);
}

void LogRun::poll() {
    master::Master& master = m_session.master();
    m_poller.emplace(master, m_session.baud(), master::BusOptions{m_bus.addresses, m_invocation.gap},
                     m_timeout);
    m_schedule.start(Clock::now());
    for (qint64 rounds = 0; !master.aborted();) {
        const QList<master::BusPoller::Poll>& polls = m_poller->round();
        afterRound(polls);
        if (master.aborted() || (!polls.isEmpty() && polls.last().transaction.ending == Ending::Aborted)) {
            break;
        }
        ++rounds;
        const bool lineFailed = !polls.isEmpty() && polls.last().transaction.ending == Ending::LineFailure;
        if (lineFailed && m_invocation.reconnect) {
            if (!reconnect()) {
                break;
            }
            for (auto& [address, module] : m_modules) {
                module.lastFailure.reset(); // the line is back: the loss is in the record and the summary
            }
            if (m_invocation.count && rounds >= *m_invocation.count) {
                break;
            }
            continue;
        }
        if (lineFailed || (m_invocation.count && rounds >= *m_invocation.count)) {
            break;
        }
        const Clock::time_point next = m_schedule.next(Clock::now());
        if (m_end && next >= *m_end) {
            break;
        }
        master.waitUntil(next);
    }
}

QList<BusModule> LogRun::busModules() const {
    QList<BusModule> modules;
    for (qsizetype i = 0; i < m_bus.addresses.size(); ++i) {
        const std::uint8_t address = m_bus.addresses[i];
        const auto found = m_records.modules().find(record::ModuleKey{m_bus.port, address});
        modules.append({address, found == m_records.modules().end() ? nullptr : &found->second,
                        m_poller ? &m_poller->modules()[i] : nullptr});
    }
    return modules;
}

QString LogRun::statusText() const {
    if (m_invocation.buses.size() > 1) {
        // Several ports on one line: each port's part named, each module by its address.
        return PortFileName(m_session.target()) + QStringLiteral(": ") +
               BusStatusText(busModules(), Since(m_header.startedAt));
    }
    if (m_bus.addresses.size() == 1) {
        const auto found = m_records.modules().find(record::ModuleKey{m_bus.port, m_bus.addresses.first()});
        static const record::Statistics none;
        return StatusText(found == m_records.modules().end() ? none : found->second.statistics,
                          Since(m_header.startedAt));
    }
    return BusStatusText(busModules(), Since(m_header.startedAt));
}

PortOutcome LogRun::run(StatusBoard* board, qsizetype port) {
    m_board = board;
    m_port = port;
    // The file first: when it cannot be written, nothing has gone out on the line.
    if (!openOutput()) {
        return {ExitUsage, {}, {}};
    }
    if (const std::optional<master::OpenError> error = m_session.open(m_invocation.line.baud)) {
        m_output.discard();
        return {ReportOpenError(m_session, *error), {}, {}};
    }
    m_records.lineOpened(m_bus.port, Clock::now());
    for (const std::uint8_t address : m_bus.addresses) {
        m_records.module(record::ModuleKey{m_bus.port, address});
    }
    m_session.master().setAttemptObserver([this](const Transaction& attempt) { record(attempt); });
    poll();
    m_session.master().setAttemptObserver({});
    return finish();
}

PortOutcome LogRun::finish() {
    PortOutcome outcome;
    QList<master::AddressHealth> health;
    for (const auto& [address, module] : m_modules) {
        health.append(module.health);
    }
    const master::AddressList shared = master::LikelyCollisions(health, CollisionAfter);
    if (!m_invocation.quiet) {
        if (m_bus.addresses.size() == 1) {
            const record::ModuleRecords::Module& module =
                m_records.modules().at(record::ModuleKey{m_bus.port, m_bus.addresses.first()});
            outcome.err = SummaryText(module.statistics, module.checks, m_header, Since(m_header.startedAt));
        } else {
            outcome.err = BusSummaryText(busModules(), m_spread, shared, m_header, Since(m_header.startedAt));
        }
        if (m_losses > 0) {
            outcome.err += QStringLiteral("  line lost: %1 times, %2 s without a line\n")
                               .arg(m_losses)
                               .arg(std::chrono::duration<double>(m_withoutLine).count(), 0, 'f', 1);
        }
        if (m_schedule.skipped() > 0) {
            outcome.err +=
                QStringLiteral("  skipped: %1 of the interval's polls, their time taken by a slow exchange\n")
                    .arg(m_schedule.skipped());
        }
        if (!m_output.toStandardOutput()) {
            outcome.err +=
                QStringLiteral("  record: %1 (%2 exchanges)\n").arg(m_output.path()).arg(m_output.lines());
        }
    }
    if (m_writeFailed && !m_output.readerGone()) {
        outcome.err += ErrorLine(
            QStringLiteral("cannot write the record %1: %2")
                .arg(m_output.toStandardOutput() ? QStringLiteral("to standard output") : m_output.path(),
                     m_output.error()),
            Context(m_session), QStringLiteral("free some space or write to another folder with -o"));
        outcome.status = ExitUsage;
        return outcome;
    }
    // The port lost says so even after good replies; otherwise one answer of each module is enough.
    QList<int> statuses;
    for (const auto& [address, module] : m_modules) {
        if (module.lastFailure && (module.lastFailure->ending == Ending::LineFailure || !module.anyAnswer)) {
            statuses.append(
                FailureLine(*module.lastFailure, Context(m_session, address), m_timeout, outcome.err));
            if (module.lastFailure->ending == Ending::LineFailure) {
                break; // one line failure says it for every module on the port
            }
        }
    }
    // Replies that two modules garble are no good replies, however many came through.
    if (!shared.isEmpty()) {
        statuses.append(ExitBadReply);
    }
    outcome.status = CombinedStatus(statuses);
    return outcome;
}

} // namespace

int RunLog(const Invocation& invocation, app::StopSignals& stop) {
    QList<master::PortTarget> targets;
    for (const Bus& bus : invocation.buses) {
        targets.append(master::ResolvePort(bus.port));
    }
    const auto paths = RecordPaths(invocation.output, targets);
    if (const QString* problem = std::get_if<QString>(&paths)) {
        WriteError(QStringLiteral("vt28c71: %1; see 'vt28c71 log --help'\n").arg(*problem));
        return ExitUsage;
    }
    // A reader of standard output that goes away ends the run through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    StatusBoard board(invocation.buses.size());
    const QList<PortOutcome> outcomes =
        OnEveryPort(invocation, stop, [&](const Bus& bus, std::size_t index, master::Session& session) {
            const QString path = std::get<QStringList>(paths).at(static_cast<qsizetype>(index));
            return LogRun(invocation, bus, session, path).run(&board, static_cast<qsizetype>(index));
        });
    board.clear();
    QList<int> statuses;
    QString summaries;
    for (const PortOutcome& outcome : outcomes) {
        summaries += outcome.err;
        statuses.append(outcome.status);
    }
    WriteError(summaries);
    return CombinedStatus(statuses);
}

} // namespace cli
