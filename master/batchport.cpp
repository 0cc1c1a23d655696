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
    const QString system = error.failure ? error.failure->system : error.reason;
    return QStringLiteral("cannot open %1%2").arg(target.label(), system.isEmpty() ? QString() : QStringLiteral(": ") + system);
}

constexpr std::chrono::milliseconds ShowEvery{100};

// How the port's run ended, when it ended early.
struct RunEnd {
    record::AbortCause cause = record::AbortCause::None;
    QString detail;
};

} // namespace

BatchPort::BatchPort(const BatchSettings& settings, QString port, QList<Module> modules)
    : m_settings(settings), m_port(std::move(port)), m_modules(std::move(modules)) {}

QString BatchPort::recordPath(const PortTarget& target) const {
    const QString stem = QStringLiteral("batch %1 %2")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")),
                                  PortFileName(target).replace(u'/', u'-'));
    const QDir directory(m_settings.directory);
    QString path = directory.filePath(stem + QStringLiteral(".csv"));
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
    if (m_hook) {
        m_hook(&session.master());
    }
    QList<SlotOutcome> outcomes = test(session);
    if (m_hook) {
        m_hook(nullptr);
    }
    return outcomes;
}

QList<SlotOutcome> BatchPort::test(Session& session) {
    const QDateTime wallStart = QDateTime::currentDateTime();
    const Clock::time_point steadyStart = Clock::now();
    const Clock::time_point testStart = steadyStart + m_settings.times.warmUp;
    const Clock::time_point end = testStart + m_settings.times.test;
    QList<SlotOutcome> outcomes;
    AddressList addresses;
    for (const Module& module : m_modules) {
        SlotOutcome outcome;
        outcome.slot = module.slot;
        outcome.judged = module.judged;
        outcome.port = m_port;
        outcome.address = module.address;
        outcome.serial = module.serial;
        outcome.started = wallStart;
        outcome.tally.startUtcMs = UtcMs(wallStart, steadyStart, testStart);
        outcome.tally.endUtcMs = UtcMs(wallStart, steadyStart, end);
        outcomes.append(outcome);
        addresses.append(module.address);
    }
    auto finish = [&](const RunEnd& ending) {
        for (SlotOutcome& outcome : outcomes) {
            outcome.ended = QDateTime::currentDateTime();
            outcome.tally.aborted = ending.cause;
            outcome.tally.abortDetail = ending.detail;
            if (m_progress && outcome.judged) {
                m_progress(outcome.slot, SlotProgress{SlotState::Done, {}, {}, {}});
            }
        }
        return outcomes;
    };
    Master& master = session.master();
    if (master.aborted()) {
        return finish({record::AbortCause::Stopped, QStringLiteral("stopped before the port opened")});
    }
    if (const std::optional<OpenError> error = session.open(m_settings.line.baud)) {
        return finish({record::AbortCause::LineLost, OpenErrorText(session.target(), *error)});
    }

    record::RecordHeader header;
    header.program = m_settings.program;
    header.port = record::DescribePort(session.target().name(), QFileInfo(session.target().device).canonicalFilePath());
    header.line = record::LineText(serial::SettingsText(session.options().settings(session.baud())));
    header.started = wallStart;
    header.startedAt = steadyStart;
    if (addresses.size() > 1) {
        header.modules = AddressListText(addresses);
    }
    record::RecordWriter writer;
    const QString path = recordPath(session.target());
    if (!QDir().mkpath(m_settings.directory) || !writer.open(path, header)) {
        return finish({record::AbortCause::WriteFailed,
                       QStringLiteral("cannot create the record %1: %2").arg(path, writer.error())});
    }
    for (SlotOutcome& outcome : outcomes) {
        outcome.recordFile = path;
    }

    record::ModuleRecords records;
    records.lineOpened(m_port, steadyStart);
    bool writeFailed = false;
    QList<Clock::time_point> shown(addresses.size());
    QList<SlotState> shownState(addresses.size(), SlotState::Idle);
    master.setAttemptObserver([&](const Transaction& attempt) {
        record::Exchange exchange = attempt.exchange;
        records.add(m_port, exchange);
        if (!writeFailed && !writer.write(exchange)) {
            writeFailed = true;
            master.abort();
        }
        const qsizetype index = addresses.indexOf(attempt.request[0]);
        if (index < 0) {
            return;
        }
        SlotOutcome& outcome = outcomes[index];
        const bool inTest = exchange.sent >= testStart && exchange.sent < end;
        if (inTest) {
            outcome.tally.add(exchange, UtcMs(wallStart, steadyStart, exchange.sent));
        }
        const SlotState state = inTest ? SlotState::Testing : SlotState::WarmingUp;
        const Clock::time_point now = Clock::now();
        // The window shows a slot at most ShowEvery, however fast the line polls, and each change of state.
        // Neighbours and the reference module polled beside the units are no slot's test.
        const bool judged = m_modules[index].judged;
        if (judged && m_progress && (now - shown[index] >= ShowEvery || shownState[index] != state)) {
            shown[index] = now;
            shownState[index] = state;
            SlotProgress progress{state, {}, {}, {}};
            if (exchange.result == record::Result::Ok && exchange.pm25 && exchange.pm10) {
                progress.pm25 = *exchange.pm25 / 10.0;
                progress.pm10 = *exchange.pm10 / 10.0;
            }
            progress.left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
            progress.warmUpLeft = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(testStart - now),
                                           std::chrono::milliseconds(0));
            m_progress(outcome.slot, progress);
        }
    });

    BusPoller poller(master, session.baud(), BusOptions{addresses, m_settings.gap},
                     session.timeout(protocol::MeasurementReplyLength(2)));
    RunEnd ending;
    for (Clock::time_point next = steadyStart;;) {
        const QList<BusPoller::Poll>& polls = poller.round();
        if (!polls.isEmpty() && polls.last().transaction.ending == master::Ending::LineFailure) {
            const Transaction& failed = polls.last().transaction;
            ending = {record::AbortCause::LineLost,
                      failed.failure.isEmpty() ? QStringLiteral("the device went away") : failed.failure};
            break;
        }
        // A round that ran longer than the interval is followed at once.
        next = std::max(next + m_settings.times.interval, Clock::now());
        if (master.aborted() || next >= end) {
            master.waitUntil(end); // the test time runs out before the verdict
            break;
        }
        if (!master.waitUntil(next)) {
            break;
        }
    }
    master.setAttemptObserver({});
    if (writeFailed) {
        ending = {record::AbortCause::WriteFailed,
                  QStringLiteral("cannot write the record %1: %2").arg(path, writer.error())};
    } else if (master.aborted() && ending.cause == record::AbortCause::None) {
        ending = {record::AbortCause::Stopped, QStringLiteral("stopped")};
    }
    if (!writeFailed && !writer.close()) {
        ending = {record::AbortCause::WriteFailed,
                  QStringLiteral("cannot write the record %1: %2").arg(path, writer.error())};
    }
    return finish(ending);
}

} // namespace master
