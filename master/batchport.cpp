/*
 * Tests the modules on one serial port for a set time and returns an outcome for each.
 * BatchPort::run makes the Session and hands it to a Run, which opens the port, then the record
 * file, and polls the modules in rounds. While a round runs, the master's attempt observer passes
 * attempts to recordAttempt, which writes them to the record, counts those of the test time and
 * updates the window. The outcomes, addresses and display times share one index, the module's
 * place in m_modules.
 */
#include "master/batchport.h"

#include <QDir>
#include <QFileInfo>

#include "master/addresslist.h"
#include "master/buspoller.h"
#include "protocol/replyparser.h"
#include "record/modulerecords.h"
#include "record/portdescription.h"
#include "record/recordwriter.h"

namespace master {

namespace {

// Places a Clock time on the wall clock. The wall clock is read once, at the start, so the times
// of a run keep the spacing Clock gives them. Both starts must be taken at the same moment.
std::int64_t UtcMs(const QDateTime& wallStart, Clock::time_point steadyStart, Clock::time_point at) {
    return wallStart.toMSecsSinceEpoch() +
           std::chrono::duration_cast<std::chrono::milliseconds>(at - steadyStart).count();
}

QString OpenErrorText(const PortTarget& target, const OpenError& error) {
    switch (error.kind) {
    case OpenError::Kind::NoDevice:
        return QStringLiteral("%1 names no device").arg(target.label());
    case OpenError::Kind::BaudRefused:
        return QStringLiteral("%1 refuses %2 baud: %3").arg(target.label()).arg(error.baud).arg(error.reason);
    case OpenError::Kind::CannotOpen:
        break;
    }
    // The system's own words come first, the general reason stands in for them, and with neither
    // the message ends without a colon.
    const QString system = error.failure ? error.failure->system : error.reason;
    return QStringLiteral("cannot open %1%2").arg(target.label(), system.isEmpty() ? QString() : QStringLiteral(": ") + system);
}

constexpr std::chrono::milliseconds ShowEvery{100};

// How the port's run ended, when it ended early.
struct RunEnd {
    // None also covers a stop during polling until test() asks the master whether it was aborted.
    record::AbortCause cause = record::AbortCause::None;
    QString detail;
};

} // namespace

BatchPort::BatchPort(const BatchSettings& settings, QString port, QList<Module> modules)
    : m_settings(settings), m_port(std::move(port)), m_modules(std::move(modules)) {}

QString BatchPort::recordPath(const PortTarget& target) const {
    // The time has dashes because Windows allows no colon in a file name, and a slash in the
    // port's name would otherwise point into a subdirectory.
    const QString stem = QStringLiteral("batch %1 %2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")),
                                  PortFileName(target).replace(u'/', u'-'));
    const QDir directory(m_settings.directory);
    QString path = directory.filePath(stem + QStringLiteral(".csv"));
    // A name already taken gets " (2)", then " (3)" and so on, so an earlier record is not
    // overwritten.
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = directory.filePath(QStringLiteral("%1 (%2).csv").arg(stem).arg(n));
    }
    return path;
}

QList<SlotOutcome> BatchPort::run() {
    LineOptions line = m_settings.line;
    line.port = m_port;
    line.address = m_modules.isEmpty() ? 1 : m_modules.first().address;
    Session session(line);
    // The hook holds the master while the session lives. The null call below comes before the
    // session is destroyed, so that no pointer to a dead master is kept.
    if (m_hook) {
        m_hook(&session.master());
    }
    QList<SlotOutcome> outcomes = test(session);
    if (m_hook) {
        m_hook(nullptr);
    }
    return outcomes;
}

// One port's test from its start: the clock of its warm-up and test time, its modules' outcomes,
// its record, and what the window is shown.
class BatchPort::Run {
public:
    // The warm-up counts from here, before the port is opened. With a warm-up of 30 s and a test
    // of 60 s, attempts sent from second 30 up to, but not including, second 90 count. Idle is a
    // state recordAttempt does not show, so a slot's first update passes the limit in show().
    Run(const BatchPort& port, Session& session)
        : m_port(port), m_session(session), m_wallStart(QDateTime::currentDateTime()), m_start(Clock::now()),
          m_testStart(m_start + port.m_settings.times.warmUp), m_end(m_testStart + port.m_settings.times.test),
          m_shown(port.m_modules.size()), m_shownState(port.m_modules.size(), SlotState::Idle) {
        for (const Module& module : port.m_modules) {
            SlotOutcome outcome;
            outcome.slot = module.slot;
            outcome.judged = module.judged;
            outcome.port = port.m_port;
            outcome.address = module.address;
            outcome.serial = module.serial;
            outcome.started = m_wallStart;
            outcome.tally.startUtcMs = utcMs(m_testStart);
            outcome.tally.endUtcMs = utcMs(m_end);
            m_outcomes.append(outcome);
            m_addresses.append(module.address);
        }
    }

    QList<SlotOutcome> test() {
        Master& master = m_session.master();
        // The hook has already handed out the master, so a stop may have come before the port is
        // touched.
        if (master.aborted()) {
            return finish({record::AbortCause::Stopped, QStringLiteral("stopped before the port opened")});
        }
        if (const std::optional<OpenError> error = m_session.open(m_port.m_settings.line.baud)) {
            return finish({record::AbortCause::LineLost, OpenErrorText(m_session.target(), *error)});
        }
        // Comes after the port has opened, so a port that cannot be opened leaves no record file
        // behind.
        if (!openRecord()) {
            return finish({record::AbortCause::WriteFailed,
                           QStringLiteral("cannot create the record %1: %2").arg(m_path, m_writer.error())});
        }
        m_records.lineOpened(m_port.m_port, m_start);
        master.setAttemptObserver([this](const Transaction& attempt) { recordAttempt(attempt); });
        RunEnd ending = poll();
        // The observer captures this Run, which the session outlives, so it is taken off before
        // the record is closed.
        master.setAttemptObserver({});
        // A failed write aborts the master, which by itself would look like a stop, so it is
        // tested first. Closing can fail too and counts the same. A line failure found by poll()
        // is kept even when the master was also aborted.
        if (m_writeFailed || !m_writer.close()) {
            ending = {record::AbortCause::WriteFailed,
                      QStringLiteral("cannot write the record %1: %2").arg(m_path, m_writer.error())};
        } else if (master.aborted() && ending.cause == record::AbortCause::None) {
            ending = {record::AbortCause::Stopped, QStringLiteral("stopped")};
        }
        return finish(ending);
    }

private:
    std::int64_t utcMs(Clock::time_point at) const { return UtcMs(m_wallStart, m_start, at); }

    bool openRecord() {
        const PortTarget& target = m_session.target();
        record::RecordHeader header;
        header.program = m_port.m_settings.program;
        // canonicalFilePath follows links to the device itself and is empty when no such file
        // exists.
        header.port = record::DescribePort(target.name(), QFileInfo(target.device).canonicalFilePath());
        header.line = record::LineText(serial::SettingsText(m_session.options().settings(m_session.baud())));
        header.started = m_wallStart;
        header.startedAt = m_start;
        if (m_addresses.size() > 1) {
            header.modules = AddressListText(m_addresses);
        }
        m_path = m_port.recordPath(target);
        if (!QDir().mkpath(m_port.m_settings.directory) || !m_writer.open(m_path, header)) {
            return false;
        }
        // Filled in once the file is open, so after a failure above no outcome names a record.
        for (SlotOutcome& outcome : m_outcomes) {
            outcome.recordFile = m_path;
        }
        return true;
    }

    // Rounds from the start until the test time has run out, the line fails or a stop comes.
    RunEnd poll() {
        Master& master = m_session.master();
        BusPoller poller(master, m_session.baud(), BusOptions{m_addresses, m_port.m_settings.gap},
                         m_session.timeout(protocol::MeasurementReplyLength(2)));
        for (Clock::time_point next = m_start;;) {
            const QList<BusPoller::Poll>& polls = poller.round();
            // Looked at before the abort test below, so a lost line is reported with its own
            // reason.
            if (!polls.isEmpty() && polls.last().transaction.ending == master::Ending::LineFailure) {
                const Transaction& failed = polls.last().transaction;
                return {record::AbortCause::LineLost,
                        failed.failure.isEmpty() ? QStringLiteral("the device went away") : failed.failure};
            }
            // A round that ran longer than the interval is followed at once.
            next = std::max(next + m_port.m_settings.times.interval, Clock::now());
            // No round starts at or after m_end. With an interval of 1 s, a round begun at 5 s
            // that takes 0.3 s is followed at 6 s; one that takes 1.4 s is followed at 6.4 s, and
            // later rounds count from there.
            if (master.aborted() || next >= m_end) {
                master.waitUntil(m_end); // the test time runs out before the verdict
                return {};
            }
            // A wait cut short returns no cause here; test() works it out from the master's state.
            if (!master.waitUntil(next)) {
                return {};
            }
        }
    }

    // Every attempt into the record as it closes, judged by its module's checks; those of the test
    // time counted.
    void recordAttempt(const Transaction& attempt) {
        // A copy, since m_records may fill it in; the record and the tally both take it as that
        // call leaves it.
        record::Exchange exchange = attempt.exchange;
        m_records.add(m_port.m_port, exchange);
        // After the first failure nothing more is written, and the abort ends the polling.
        if (!m_writeFailed && !m_writer.write(exchange)) {
            m_writeFailed = true;
            m_session.master().abort();
        }
        // The request's first byte is the module's address. indexOf finds the first match, so the
        // addresses on a port must differ.
        const qsizetype index = m_addresses.indexOf(attempt.request[0]);
        if (index < 0) {
            return;
        }
        // The moment of sending decides: a reply that arrives after m_end still counts if its
        // request went out before.
        const bool inTest = exchange.sent >= m_testStart && exchange.sent < m_end;
        if (inTest) {
            m_outcomes[index].tally.add(exchange, utcMs(exchange.sent));
        }
        show(index, exchange, inTest ? SlotState::Testing : SlotState::WarmingUp);
    }

    // The window is shown a slot at most ShowEvery, however fast the line polls, and each change of
    // state; neighbours and the reference module polled beside the units are no slot's test.
    void show(qsizetype index, const record::Exchange& exchange, SlotState state) {
        const Clock::time_point now = Clock::now();
        // An update within 100 ms of the last one shown is dropped, not kept for later, unless the
        // state has changed. A drop leaves m_shown alone, so a fast line cannot push the next
        // update back.
        if (!m_port.m_modules[index].judged || !m_port.m_progress ||
            (now - m_shown[index] < ShowEvery && m_shownState[index] == state)) {
            return;
        }
        m_shown[index] = now;
        m_shownState[index] = state;
        SlotProgress progress{state, {}, {}, {}, {}};
        // Readings are in tenths, so 123 is shown as 12.3. After a failed exchange they stay
        // empty, and the times are still sent.
        if (exchange.result == record::Result::Ok && exchange.pm25 && exchange.pm10) {
            progress.pm25 = *exchange.pm25 / 10.0;
            progress.pm10 = *exchange.pm10 / 10.0;
        }
        // Counts to the end of the test, warm-up included: 10 s into a 30 s warm-up before a 60 s
        // test, left is 80 s and warmUpLeft 20 s.
        progress.left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - now);
        progress.warmUpLeft =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(m_testStart - now), std::chrono::milliseconds(0));
        m_port.m_progress(m_outcomes[index].slot, progress);
    }

    // Every way out of test() ends here, so even a port that did not open gives its modules an end
    // time and a cause. The modules share the line and so get the same cause. Done goes straight
    // to the window, past the limit in show().
    QList<SlotOutcome> finish(const RunEnd& ending) {
        for (SlotOutcome& outcome : m_outcomes) {
            outcome.ended = QDateTime::currentDateTime();
            outcome.tally.aborted = ending.cause;
            outcome.tally.abortDetail = ending.detail;
            if (m_port.m_progress && outcome.judged) {
                m_port.m_progress(outcome.slot, SlotProgress{SlotState::Done, {}, {}, {}, {}});
            }
        }
        return m_outcomes;
    }

    const BatchPort& m_port;
    Session& m_session;
    const QDateTime m_wallStart;
    // Members are initialised in the order declared: m_testStart needs m_start, and m_end needs
    // m_testStart.
    const Clock::time_point m_start;
    const Clock::time_point m_testStart;
    const Clock::time_point m_end;
    QList<SlotOutcome> m_outcomes;
    AddressList m_addresses;
    record::RecordWriter m_writer;
    QString m_path;
    record::ModuleRecords m_records;
    // Set by recordAttempt during a round and read by test() once polling has ended.
    bool m_writeFailed = false;
    QList<Clock::time_point> m_shown;
    QList<SlotState> m_shownState;
};

// Stands below Run because it needs the complete class. The run's clock starts with this
// temporary, which refers to this port and the session and ends before either.
QList<SlotOutcome> BatchPort::test(Session& session) {
    return Run(*this, session).test();
}

} // namespace master
