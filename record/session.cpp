#include "record/session.h"

#include <cerrno>

#include <QDir>
#include <QStandardPaths>

#include "protocol/modbus.h"
#include "serial/portmap.h"

namespace record {

Session::Session(QString program, Now now)
    : m_program(std::move(program)), m_now(std::move(now)), m_tracker(*this, m_now), m_history(m_now()),
      m_startedWall(QDateTime::currentDateTime()), m_startedWallMs(m_startedWall.toMSecsSinceEpoch()) {
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, [this] {
        m_armedFor.reset();
        m_tracker.expire(m_now());
        rearm();
    });
}

void Session::lineOpened(const QString& device, const QString& settings) {
    m_tracker.lineOpened(device, settings);
    rearm();
}

void Session::lineClosed(serial::LineEnd how) {
    m_tracker.lineClosed(how);
    rearm();
}

void Session::bytesSent(const QByteArray& bytes, Clock::time_point at) {
    m_tracker.bytesSent(bytes, at);
    rearm();
}

void Session::bytesReceived(const QByteArray& bytes, Clock::time_point at) {
    m_tracker.bytesReceived(bytes, at);
    rearm();
}

void Session::rearm() {
    const auto due = m_tracker.deadline();
    if (!due) {
        if (m_armedFor) {
            m_deadline.stop();
            m_armedFor.reset();
        }
        return;
    }
    if (m_armedFor == due)
        return;
    m_armedFor = due;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - m_now());
    m_deadline.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
}

// The header names the line as it first opened; every change after it is a line of the record:
// "# TIME port: ..." after a reopen (maybe of another device), "# TIME line: ..." at new settings,
// and a line-back row when the device had gone away.
void Session::lineOpened(const QString& device, const QString& settings, Clock::time_point at) {
    const LineState before = m_lineState;
    const bool newSettings = settings != m_settings;
    m_lineState = LineState::Open;
    m_device = device;
    m_returnPath = serial::ReturnPath(device);
    m_settings = settings;
    m_port = m_portKey ? m_portKey(device) : device;
    if (before != LineState::Open)
        m_modules.lineOpened(m_port, at);
    if (before == LineState::NeverOpened) {
        m_checks.lineOpened(at);
        return;
    }
    if (before != LineState::Open)
        addEvent(at, QStringLiteral("port: ") + portText(device));
    if (newSettings)
        addEvent(at, QStringLiteral("line: ") + LineText(settings));
    if (before == LineState::Lost) {
        Exchange back;
        back.sent = at;
        back.result = Result::LineBack;
        exchangeClosed(std::move(back));
    }
    if (before != LineState::Open)
        m_checks.lineOpened(at);
}

void Session::lineClosed(Clock::time_point at, serial::LineEnd how) {
    if (m_lineState != LineState::Open)
        return;
    if (how == serial::LineEnd::Lost) {
        m_lineState = LineState::Lost;
        Exchange lost;
        lost.sent = at;
        lost.result = Result::LineLost;
        exchangeClosed(std::move(lost));
    } else {
        m_lineState = LineState::Closed;
        addEvent(at, QStringLiteral("port closed"));
    }
}

QString Session::deviceBackAt() const {
    return m_lineState == LineState::Lost ? serial::DeviceBehind(m_returnPath) : QString();
}

void Session::addEvent(Clock::time_point at, const QString& text) {
    if (m_writer.isOpen() && !m_writer.writeEvent(at, text))
        m_recordError = m_writer.error();
    m_history.addEvent(at, text);
    for (auto& [key, history] : m_moduleHistories) {
        if (key.port == m_port)
            history->addEvent(at, text);
    }
    ++m_generation;
}

void Session::addNote(const QString& kind, const QString& text) {
    addEvent(m_now(), kind + QStringLiteral(": ") + text);
}

QString Session::portText(const QString& device) const {
    return m_portName ? m_portName(device) : device;
}

std::optional<std::uint8_t> Session::ModuleAddress(const Exchange& exchange) {
    return ModuleRecords::ModuleAddress(exchange);
}

void Session::exchangeClosed(Exchange exchange) {
    const std::optional<std::uint8_t> address = ModuleAddress(exchange);
    if (address && !m_severalModules)
        noteModule(*address);
    m_checks.apply(exchange);
    if (m_severalModules)
        addToModules(exchange, address);
    m_statistics.add(exchange);
    if (m_writer.isOpen() && !m_writer.write(exchange))
        m_recordError = m_writer.error();
    m_history.add(exchange);
    ++m_generation;
}

void Session::noteModule(std::uint8_t address) {
    // Every exchange of a single module comes here: the port is its own string as long as the line
    // stays open, so the comparison is mostly of one pointer, and no key is made for it.
    if (!m_onlyModule) {
        m_onlyModule = ModuleKey{m_port, address};
        return;
    }
    if (m_onlyModule->address == address &&
        (m_onlyModule->port.constData() == m_port.constData() || m_onlyModule->port == m_port))
        return;
    ModuleRecords::Module& first = m_modules.module(*m_onlyModule);
    first.statistics = m_statistics;
    first.checks = m_checks;
    m_moduleHistories[*m_onlyModule] = History::TrendCopy(m_history);
    m_severalModules = true;
}

// The module's checks set the exchange's flags; a row of no module goes into the trend of each module
// on the port, so that their lines break and show the failure where the line's does.
void Session::addToModules(Exchange& exchange, std::optional<std::uint8_t> address) {
    if (!address) {
        for (auto& [key, history] : m_moduleHistories) {
            if (key.port == m_port)
                history->add(exchange);
        }
        return;
    }
    if (!m_last.records || m_last.key.address != *address || m_last.key.port != m_port) {
        const ModuleKey key{m_port, *address};
        std::unique_ptr<History>& history = m_moduleHistories[key];
        if (!history)
            history = std::make_unique<History>(m_history.start(), 0);
        m_last = {key, &m_modules.module(key), history.get(), &m_rounds[m_port]};
    }
    ModuleRecords::Add(*m_last.records, exchange);
    m_last.history->add(exchange);
    m_last.rounds->add(*address, exchange);
}

const History* Session::moduleHistory(const ModuleKey& key) const {
    const auto found = m_moduleHistories.find(key);
    return found == m_moduleHistories.end() ? nullptr : found->second.get();
}

const PollRounds* Session::rounds(const QString& port) const {
    const auto found = m_rounds.find(port);
    return found == m_rounds.end() ? nullptr : &found->second;
}

QString Session::DefaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("VT28C71 records"));
}

bool Session::startRecording(const QString& folder) {
    stopRecording();
    m_recordError.clear();
    errno = 0;
    if (!QDir().mkpath(folder)) {
        // The system's reason for the folder (or one above it) that could not be made.
        const int reason = errno;
        m_recordPath = folder;
        m_recordError = reason != 0 ? qt_error_string(reason) : QStringLiteral("the folder cannot be made");
        return false;
    }
    const QDateTime started = QDateTime::currentDateTime();
    const Clock::time_point startedAt = m_now();
    const QString stem = QDir(folder).filePath(started.toString(QStringLiteral("'vt28c71-'yyyyMMdd-HHmmss")));
    // A second recording within the same second gets a number rather than replacing the first.
    for (int n = 1; n < 100; ++n) {
        m_recordPath = n == 1 ? stem + QStringLiteral(".csv") : QStringLiteral("%1-%2.csv").arg(stem).arg(n);
        if (m_writer.open(m_recordPath, header(started, startedAt)))
            return true;
        if (!QFileInfo::exists(m_recordPath))
            break;
    }
    m_recordError = m_writer.error();
    return false;
}

void Session::stopRecording() {
    m_writer.close();
}

RecordHeader Session::header(const QDateTime& started, Clock::time_point startedAt) const {
    RecordHeader header;
    header.program = m_program;
    header.port = m_device.isEmpty() ? QString() : portText(m_device);
    header.line = LineText(m_settings);
    header.clock = clock();
    // The start as the rows' clock has it, so that its time and theirs agree to the millisecond.
    header.started = QDateTime::fromMSecsSinceEpoch(clock().ms(startedAt), started.timeSpec());
    header.startedAt = startedAt;
    return header;
}

qint64 Session::wallMs(Clock::time_point at) const {
    return clock().ms(at);
}

RecordHeader Session::historyHeader() const {
    return header(m_startedWall, m_history.start());
}

} // namespace record
