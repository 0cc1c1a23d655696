#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QString>
#include <QTimer>

#include "record/checks.h"
#include "record/exchangetracker.h"
#include "record/history.h"
#include "record/modulerecords.h"
#include "record/pollrounds.h"
#include "record/recordwriter.h"
#include "record/statistics.h"

namespace record {

// The record of the tool's run: hand observer() to the serial port and every exchange on the line is
// judged (Checks), counted (Statistics), kept (History) and, while the operator records, written to a
// record file. Each module (port and address) has its own statistics, checks and trend beside the
// line's, so that an address changed during a run makes two modules, not one mixed series. Lives as long as the tool; the record window only looks at it. Everything runs on the
// thread of the port; a QTimer closes an exchange at its deadline when the line has gone quiet.
class Session : public serial::LineObserver, private ExchangeSink {
public:
    using Now = ExchangeTracker::Now;
    // Names the port for a record's header from the device path, e.g. "COM1 = /dev/ttyUSB0".
    using PortName = std::function<QString(const QString& device)>;

    // program: the header's program line ("vt28c71-tester 0.2.0").
    explicit Session(QString program, Now now = &Clock::now);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void setPortName(PortName name) { m_portName = std::move(name); }
    // Names the port of a module from the device path at each opening, e.g. "COM1"; without it the
    // device path is the name.
    void setPortKey(PortName key) { m_portKey = std::move(key); }

    // LineObserver: hand the session to the port.
    void lineOpened(const QString& device, const QString& settings) override;
    void lineClosed(serial::LineEnd how) override;
    void bytesSent(const QByteArray& bytes, Clock::time_point at) override;
    void bytesReceived(const QByteArray& bytes, Clock::time_point at) override;

    const History& history() const { return m_history; }
    const Statistics& statistics() const { return m_statistics; }
    // The checks of the line as a whole; an exchange's flags are its module's checks'.
    const Checks& checks() const { return m_checks; }
    // Each module's statistics and checks, from the second module on: while the line has had one,
    // its figures and trend are the line's own (none of this is kept twice), and the second module
    // makes the first one's from them.
    const ModuleRecords& modules() const { return m_modules; }
    // A module's trend: its exchanges and its port's rows of no module (noise, the line lost and back),
    // with the session's start; nullptr for a module never seen, and while there is one.
    const History* moduleHistory(const ModuleKey& key) const;
    // The poll rounds of a port's modules and their spread; nullptr before a round.
    const PollRounds* rounds(const QString& port) const;
    // The port of the modules on the line as it last opened.
    const QString& port() const { return m_port; }
    // The wall-clock time of a monotonic time, in ms since the epoch: the tool's start plus the
    // distance from it, so that times shown never jump when the system clock is set.
    qint64 wallMs(Clock::time_point at) const;
    // Counts every closed exchange and every event of the line; a viewer redraws when it has moved.
    std::uint64_t generation() const { return m_generation; }
    // The clock of every time shown or written (wallMs).
    WallClock clock() const { return {m_startedWallMs, m_history.start()}; }

    // The line as the port last reported it.
    enum class LineState { NeverOpened, Open, Closed, Lost };
    LineState lineState() const { return m_lineState; }
    // Where the device that went away is now that it is back (its stable name, or the link it was
    // opened by, leads to a device again); empty while it is gone or when the line was not lost.
    QString deviceBackAt() const;

    // The port as the record's header names it ("COM1 = /dev/ttyUSB0 (...)"); empty before it opened.
    QString portDescription() const { return m_device.isEmpty() ? QString() : portText(m_device); }

    // A '#' line of the record at now: "note: text" or "serial: SN-0001", as the operator typed it.
    void addNote(const QString& kind, const QString& text);

    // The documents folder's "VT28C71 records".
    static QString DefaultFolder();
    // Starts a record file vt28c71-YYYYMMDD-HHMMSS.csv in folder (made when missing); every exchange
    // that closes from now on goes into it. False with recordError() when the folder or file cannot
    // be made.
    bool startRecording(const QString& folder = DefaultFolder());
    void stopRecording();
    bool isRecording() const { return m_writer.isOpen(); }
    // The file of the running recording, or of the last one.
    QString recordPath() const { return m_recordPath; }
    std::uint64_t recordedLines() const { return m_writer.linesWritten(); }
    // Why the last recording could not start or stopped by itself (a failed write); empty otherwise.
    QString recordError() const { return m_recordError; }

    // The header of a record starting at (wall-clock) started / (monotonic) startedAt.
    RecordHeader header(const QDateTime& started, Clock::time_point startedAt) const;
    // The header of an export of the whole history: its start is the history's.
    RecordHeader historyHeader() const;

private:
    void exchangeClosed(Exchange exchange) override;
    void lineOpened(const QString& device, const QString& settings, Clock::time_point at) override;
    void lineClosed(Clock::time_point at, serial::LineEnd how) override;
    void rearm();
    // A '#' line of what happened on the line, into the history and the running record file.
    void addEvent(Clock::time_point at, const QString& text);
    QString portText(const QString& device) const;
    // The exchange's module, or none: noise, the line's own rows, the address request and broadcasts.
    static std::optional<std::uint8_t> ModuleAddress(const Exchange& exchange);
    // Before the line's checks judge an exchange of the module at address on the line's port: a
    // second module makes the first one's figures and trend from the line's as they stand.
    void noteModule(std::uint8_t address);
    void addToModules(Exchange& exchange, std::optional<std::uint8_t> address);

    QString m_program;
    Now m_now;
    PortName m_portName;
    PortName m_portKey;
    QString m_port;
    ExchangeTracker m_tracker;
    Checks m_checks;
    Statistics m_statistics;
    History m_history;
    ModuleRecords m_modules;
    std::map<ModuleKey, std::unique_ptr<History>> m_moduleHistories;
    std::map<QString, PollRounds> m_rounds;
    // The module of the last exchange, whose next one is most likely its again.
    struct LastModule {
        ModuleKey key;
        ModuleRecords::Module* records = nullptr;
        History* history = nullptr;
        PollRounds* rounds = nullptr;
    };
    LastModule m_last;
    std::optional<ModuleKey> m_onlyModule; // the one module seen while there is one
    bool m_severalModules = false;
    QDateTime m_startedWall;
    // The same in ms since the epoch, worked out once: the trend converts a time for every point it
    // draws, and a local QDateTime looks up its time zone at each conversion.
    qint64 m_startedWallMs;
    RecordWriter m_writer;
    QString m_recordPath;
    QString m_recordError;
    QString m_device;
    QString m_returnPath; // how the device is found again, looked up at its opening
    QString m_settings;
    std::uint64_t m_generation = 0;
    LineState m_lineState = LineState::NeverOpened;
    QTimer m_deadline;
    std::optional<Clock::time_point> m_armedFor;
};

} // namespace record
