// Polling for a long run: every exchange written to the record as it closes, the checks and
// statistics kept, a summary at the end.

#include <csignal>

#include <QDateTime>
#include <QFileInfo>

#include "cli/commands.h"
#include "cli/exitcode.h"
#include "cli/openproblem.h"
#include "cli/recordoutput.h"
#include "cli/report.h"
#include "cli/runsummary.h"
#include "cli/schedule.h"
#include "cli/statusline.h"
#include "protocol/requestframe.h"
#include "record/checks.h"
#include "record/portdescription.h"
#include "record/statistics.h"

namespace cli {

namespace {

// The status line is redrawn at most this often, however fast the line polls.
constexpr std::chrono::milliseconds StatusEvery{100};

// "COM1 = /dev/ttyUSB0 (/dev/serial/by-id/...)", "/tmp/vt28c71 = /dev/pts/3" for a link, or the path.
QString PortText(const master::PortTarget& target) {
    return record::DescribePort(target.name(), QFileInfo(target.device).canonicalFilePath());
}

std::chrono::seconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
}

class LogRun {
public:
    LogRun(const Invocation& invocation, Session& session);
    int run();

private:
    bool openOutput();
    void record(const Transaction& attempt);
    void poll();
    int finish();

    const Invocation& m_invocation;
    Session& m_session;
    record::RecordHeader m_header;
    RecordOutput m_output;
    record::Checks m_checks;
    record::Statistics m_statistics;
    StatusLine m_status;
    Clock::time_point m_lastStatus{};
    bool m_writeFailed = false;
    std::optional<Clock::time_point> m_end;
    Schedule m_schedule;
    std::chrono::microseconds m_timeout{};
    std::optional<Transaction> m_lastFailure;
    bool m_anyAnswer = false;
};

LogRun::LogRun(const Invocation& invocation, Session& session)
    : m_invocation(invocation), m_session(session), m_schedule(invocation.interval, std::nullopt) {
    m_header.program = QStringLiteral("vt28c71 " VT_VERSION);
    m_header.port = PortText(session.target());
    m_header.line = record::LineText(QStringLiteral("%1,N,8,1").arg(invocation.line.baud));
    m_header.started = QDateTime::currentDateTime();
    m_header.startedAt = Clock::now();
    if (invocation.duration) {
        m_end = m_header.startedAt + *invocation.duration;
    }
    m_schedule = Schedule(invocation.interval, m_end);
    m_timeout = session.timeout(protocol::MeasurementReplyLength(2));
}

bool LogRun::openOutput() {
    if (m_output.open(m_invocation.output, m_header, m_invocation.force)) {
        return true;
    }
    if (m_output.toStandardOutput()) {
        PrintError(QStringLiteral("cannot write the record to standard output: %1").arg(m_output.error()),
                   Context(m_session),
                   QStringLiteral("check where it goes (a full disk?), or name a file with -o"));
    } else {
        PrintError(
            QStringLiteral("cannot create the record file %1: %2").arg(m_invocation.output, m_output.error()),
            Context(m_session),
            QStringLiteral("name a new file in a writable folder with -o, or add --force to replace one"));
    }
    return false;
}

void LogRun::record(const Transaction& attempt) {
    record::Exchange exchange = attempt.exchange;
    m_checks.apply(exchange);
    m_statistics.add(exchange);
    if (!m_writeFailed && !m_output.write(exchange)) {
        m_writeFailed = true;
        m_session.master().abort();
    }
    if (!m_invocation.quiet && m_status.enabled() && Clock::now() - m_lastStatus >= StatusEvery) {
        m_lastStatus = Clock::now();
        m_status.show(StatusText(m_statistics, Since(m_header.startedAt)));
    }
}

void LogRun::poll() {
    master::Master& master = m_session.master();
    const protocol::RequestFrame request =
        protocol::MeasurementPollFrame(m_invocation.line.address, protocol::FunctionReadHolding, 0, 2);
    m_schedule.start(Clock::now());
    for (qint64 polls = 0; !master.aborted();) {
        const Transaction poll = master.transact(request, m_timeout);
        if (poll.ending == Ending::Aborted) {
            break;
        }
        ++polls;
        if (poll.answered()) {
            m_anyAnswer = true;
        } else {
            m_lastFailure = poll;
        }
        if (poll.ending == Ending::LineFailure || (m_invocation.count && polls >= *m_invocation.count)) {
            break;
        }
        const Clock::time_point next = m_schedule.next(Clock::now());
        if (m_end && next >= *m_end) {
            break;
        }
        master.waitUntil(next);
    }
}

int LogRun::run() {
    // The file first: when it cannot be written, nothing has gone out on the line.
    if (!openOutput()) {
        return ExitUsage;
    }
    if (const std::optional<master::OpenError> error = m_session.open(m_invocation.line.baud)) {
        m_output.discard();
        return ReportOpenError(m_session, *error);
    }
    m_checks.lineOpened(Clock::now());
    m_session.master().setAttemptObserver([this](const Transaction& attempt) { record(attempt); });
    // A reader of standard output that goes away ends the run through a failed write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    poll();
    m_session.master().setAttemptObserver({});
    m_status.clear();
    return finish();
}

int LogRun::finish() {
    if (!m_invocation.quiet) {
        QString summary = SummaryText(m_statistics, m_checks, m_header, Since(m_header.startedAt));
        if (m_schedule.skipped() > 0) {
            summary +=
                QStringLiteral("  skipped: %1 of the interval's polls, their time taken by a slow exchange\n")
                    .arg(m_schedule.skipped());
        }
        if (!m_output.toStandardOutput()) {
            summary +=
                QStringLiteral("  record: %1 (%2 exchanges)\n").arg(m_output.path()).arg(m_output.lines());
        }
        WriteError(summary);
    }
    if (m_writeFailed && !m_output.readerGone()) {
        PrintError(
            QStringLiteral("cannot write the record %1: %2")
                .arg(m_output.toStandardOutput() ? QStringLiteral("to standard output") : m_output.path(),
                     m_output.error()),
            Context(m_session), QStringLiteral("free some space or write to another folder with -o"));
        return ExitUsage;
    }
    // The port lost says so even after good replies; otherwise one answer is enough.
    if (m_lastFailure && (m_lastFailure->ending == Ending::LineFailure || !m_anyAnswer)) {
        return ReportFailure(*m_lastFailure, Context(m_session), m_timeout);
    }
    return ExitDone;
}

} // namespace

int RunLog(const Invocation& invocation, Session& session) {
    return LogRun(invocation, session).run();
}

} // namespace cli
