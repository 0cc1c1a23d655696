/*
 * Reads a record file in slices into the run's history, checks, statistics and per-module records.
 * open() has to succeed first, as it makes the history and settles the port's key. readOn() then
 * hands '#' lines to takeComment() and the others to take(), which indexes the line and builds an
 * Exchange from it. Both place times through at(), so that the histories go forward. readLines()
 * and writeRange() find lines again through the index, with a second reader that leaves the first
 * one's position alone.
 */
#include "record/pastrecord.h"

#include <cmath>

#include <QFile>
#include <QFileInfo>

#include "record/isotime.h"

namespace record {

namespace {

constexpr std::size_t MostUnknownNames = 5;

// The first line of every record file.
constexpr std::string_view Signature = "# VT28C71-DS record";

bool StartsAsRecord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The length limit keeps a file without line ends from being read whole just to be refused.
    QByteArray first = file.readLine(256);
    // A UTF-8 byte order mark and the line end are dropped, so files saved by other editors still
    // match.
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    return std::string_view(first.constData(), std::size_t(first.size())) == Signature;
}

std::optional<std::uint16_t> Tenths(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Rounded and held to what 16 bits can carry: 12.3 gives 123, -0.4 gives 0 and 7000 gives
    // 65535.
    return std::uint16_t(std::clamp(std::lround(*value * 10), 0L, 65535L));
}

} // namespace

PastRecord::PastRecord(QString path) : m_path(std::move(path)) {}

bool PastRecord::open() {
    QFile file(m_path);
    if (QFileInfo(m_path).isDir() || !file.open(QIODevice::ReadOnly)) {
        m_problem = Problem::CannotOpen;
        m_error = QFileInfo(m_path).isDir() ? QStringLiteral("it is a folder") : file.errorString();
        return false;
    }
    file.close();
    if (!StartsAsRecord(m_path)) {
        m_problem = Problem::NotARecord;
        return false;
    }
    m_reader.setHoldUnfinishedLine(true);
    m_reader.setCommentLines(true);
    if (!m_reader.open(m_path)) {
        m_problem = Problem::BadHeader;
        m_error = m_reader.error();
        return false;
    }
    // Taken before an exchange line is read: writeRange() copies the bytes up to here as the new
    // file's header.
    m_headerEnd = m_reader.position();
    // A start that does not parse leaves m_startedMs empty; the origin is then 0 until take() sets
    // it from the first exchange.
    if (const auto started = ParseIsoTime(m_reader.header().started.toStdString()))
        m_startedMs = started->utcMs;
    m_clock.originMs = m_startedMs.value_or(0);
    // The table reads the lines back from the file: the history keeps no whole exchanges.
    m_history = std::make_unique<History>(m_clock.origin, 0);
    m_port = m_reader.header().port.isEmpty() ? QFileInfo(m_path).fileName() : m_reader.header().port;
    // "COM1 = /dev/ttyUSB0 (...)" names its modules "COM1"; a port given as a path by its base name,
    // as output names give it ("ttyUSB0", "pts-5").
    m_portKey = m_port.section(QStringLiteral(" = "), 0, 0);
    // The base name alone would be just "5" for "/dev/pts/5", so the nine characters of the folder
    // are replaced by "pts-".
    if (m_portKey.startsWith(QLatin1String("/dev/pts/")))
        m_portKey = QStringLiteral("pts-") + m_portKey.sliced(9);
    else if (m_portKey.contains(QLatin1Char('/')))
        m_portKey = QFileInfo(m_portKey).fileName();
    return true;
}

qint64 PastRecord::fileSize() const {
    return QFileInfo(m_path).size();
}

QString PastRecord::port() const {
    return m_port;
}

bool PastRecord::readOn(std::size_t lines) {
    if (m_problem != Problem::None || stopped())
        return false;
    m_reader.resume();
    RecordLine line;
    for (std::size_t n = 0; n < lines; ++n) {
        if (!m_reader.next(line)) {
            // At the plain end of the file there is no error, and a later call can read on. A
            // parse error is kept, which makes stopped() true and ends the reading for good.
            if (!m_reader.error().isEmpty())
                m_error = m_reader.error();
            return false;
        }
        if (line.comment)
            takeComment(line.text);
        else
            take(line);
    }
    return true;
}

Clock::time_point PastRecord::at(std::int64_t utcMs) const {
    // Times that went back (a clock set during the run) stay at the latest: the history's go forward.
    return m_clock.origin + std::chrono::milliseconds(std::max({utcMs, m_latestMs, m_clock.originMs}) - m_clock.originMs);
}

void PastRecord::take(const RecordLine& line) {
    // Indexed before the result is looked at, so that lines with an unknown result are counted and
    // can be read back too.
    m_index.add(line.offset, line.lineNumber, line.utcMs);
    if (m_index.size() == 1) {
        // The history starts at the run's start, or at its first exchange when that came earlier
        // (or the header names no start), so that no time lies before it.
        if ((!m_startedMs || line.utcMs < *m_startedMs) && m_history->events().empty())
            m_clock.originMs = line.utcMs;
    }
    // Raised by exchanges alone: with the latest at 5000 ms, a following line of either kind
    // stamped 4000 is placed at 5000.
    m_latestMs = std::max(m_latestMs, line.utcMs);
    ++m_generation;
    const std::optional<NamedResult> named = ParseResultName(line.result);
    if (!named) {
        // Such a line goes no further than the index and this count. A name is listed once, up to
        // the limit.
        ++m_unknownResults;
        if (m_unknownNames.size() < MostUnknownNames &&
            std::find(m_unknownNames.begin(), m_unknownNames.end(), line.result) == m_unknownNames.end())
            m_unknownNames.emplace_back(line.result);
        return;
    }
    const Exchange exchange = exchangeOf(line, *named);
    m_checks.recorded(exchange);
    m_statistics.add(exchange);
    addToModule(exchange);
    m_history->add(exchange);
}

// As the live session: a module's exchanges go into its own trend; a row of no module (noise, the
// line lost and back) into each module's, so that their lines break where the line's does.
void PastRecord::addToModule(const Exchange& exchange) {
    const std::optional<std::uint8_t> address = ModuleRecords::ModuleAddress(exchange);
    if (!address) {
        // Only modules met so far get the row; one that first appears later starts without it.
        for (auto& [key, history] : m_moduleHistories)
            history->add(exchange);
        return;
    }
    const ModuleKey key{m_portKey, *address};
    std::unique_ptr<History>& history = m_moduleHistories[key];
    // The lookup above leaves a null pointer for a new module. Its history shares the run's
    // origin, so that their times can be compared.
    if (!history)
        history = std::make_unique<History>(m_clock.origin, 0);
    ModuleRecords::AddRecorded(m_modules.module(key), exchange);
    history->add(exchange);
    m_rounds.add(*address, exchange);
}

const History* PastRecord::moduleHistory(const ModuleKey& key) const {
    const auto found = m_moduleHistories.find(key);
    return found == m_moduleHistories.end() ? nullptr : found->second.get();
}

Exchange PastRecord::exchangeOf(const RecordLine& line, const NamedResult& named) const {
    Exchange exchange;
    exchange.sent = at(line.utcMs);
    exchange.result = named.result;
    exchange.exceptionCode = named.exceptionCode;
    // A missing or negative round trip leaves the exchange's field as it was made.
    if (line.roundTripMs && *line.roundTripMs >= 0)
        exchange.roundTrip = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(*line.roundTripMs));
    if (named.result == Result::Ok) {
        exchange.pm25 = Tenths(line.pm25);
        exchange.pm10 = Tenths(line.pm10);
        // A reading needs both values: with one missing or not finite, the other is dropped, and
        // the exchange keeps its Ok result.
        if (!exchange.pm25 || !exchange.pm10) {
            exchange.pm25.reset();
            exchange.pm10.reset();
        }
    }
    exchange.flags = ParseFlagNames(line.flags);
    if (line.address)
        exchange.addressWithoutBytes = std::uint8_t(*line.address);
    return exchange;
}

void PastRecord::takeComment(std::string_view text) {
    // "# 2026-12-31T16:05:00.000+08:00 port closed": what happened on the line, at its time.
    if (text.size() < 3)
        return;
    text.remove_prefix(2);
    const std::size_t space = text.find(' ');
    const auto time = ParseIsoTime(text.substr(0, space));
    // A '#' line is an event only when its first word is a time and a blank follows; others are
    // passed over here.
    if (!time || space == std::string_view::npos)
        return;
    const std::string_view rest = text.substr(space + 1);
    m_history->addEvent(at(time->utcMs), QString::fromUtf8(rest.data(), qsizetype(rest.size())));
    ++m_generation;
}

RecordReader* PastRecord::backReader(std::size_t n, bool comments, QString& error) const {
    // Made on first use and kept for later calls. It is stored only after opening, so a failure is
    // tried again next time.
    if (!m_back) {
        auto reader = std::make_unique<RecordReader>();
        if (!reader->open(m_path)) {
            error = reader->error();
            return nullptr;
        }
        m_back = std::move(reader);
    }
    // The index leads to the start of a block, which may lie before line n; the caller has to read
    // past the lines in between.
    const RecordIndex::Block& block = m_index.blockOf(n);
    m_back->setCommentLines(comments);
    m_back->setHoldUnfinishedLine(true);
    if (!m_back->seek(block.offset, block.lineNumber)) {
        error = m_back->error();
        return nullptr;
    }
    return m_back.get();
}

bool PastRecord::readLines(std::size_t first, std::size_t count,
                           const std::function<void(const RecordLine&)>& row, QString& error) const {
    const std::size_t end = std::min(first + count, m_index.size());
    // A range that starts past the last line read is no error; it just hands over no rows.
    if (first >= end)
        return true;
    RecordReader* reader = backReader(first, false, error);
    if (!reader)
        return false;
    RecordLine line;
    // Counting starts where backReader() has positioned the reader. If the block starts at 100 and
    // first is 130, thirty lines are read and dropped.
    for (std::size_t n = RecordIndex::BlockStart(first); n < end; ++n) {
        if (!reader->next(line)) {
            // The index holds this line, so it was there once; an end of file without an error
            // means that the file has shrunk.
            error = reader->error().isEmpty() ? QStringLiteral("the file is shorter than when it was read")
                                              : reader->error();
            return false;
        }
        if (n >= first)
            row(line);
    }
    return true;
}

bool PastRecord::writeRange(qint64 beginMs, qint64 endMs, const QString& path, QString& error) const {
    QFile source(m_path);
    QFile out(path);
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
        return false;
    }
    // This empties the target before the source's header is read, so path must name a different
    // file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = out.errorString();
        return false;
    }
    // The header is copied byte for byte. With no exchange lines indexed, it is all that is
    // written.
    std::string text = source.read(m_headerEnd).toStdString();
    if (m_index.size() > 0) {
        // Starting from the index saves reading the file from its top; exchanges still before
        // beginMs are skipped in the loop.
        RecordReader* reader = backReader(m_index.lineBefore(beginMs), true, error);
        if (!reader)
            return false;
        RecordLine line;
        std::string pending; // '#' lines since the last exchange line, written if the range goes on
        bool inRange = false;
        while (reader->next(line)) {
            if (line.comment) {
                // A '#' line with its time goes by its time; one without, when the range goes on after it.
                const std::string_view rest = line.text.substr(std::min<std::size_t>(2, line.text.size()));
                const auto time = ParseIsoTime(rest.substr(0, rest.find(' ')));
                if (time && time->utcMs >= beginMs && time->utcMs <= endMs) {
                    // The waiting lines stood earlier in the file, so they go out first to keep
                    // its order.
                    text += pending;
                    pending.clear();
                    text.append(line.text).push_back('\n');
                } else if (!time && inRange) {
                    // Held back until something later proves to be in range: between exchanges at
                    // 10 and 20, a remark is written when endMs is 20 and dropped when it is 15.
                    pending.append(line.text).push_back('\n');
                }
                continue;
            }
            // The first exchange past endMs ends the copy, and the lines still pending are left
            // out.
            if (line.utcMs > endMs)
                break;
            if (line.utcMs < beginMs)
                continue;
            inRange = true;
            text += pending;
            pending.clear();
            text.append(line.text).push_back('\n');
            // Written out at each mebibyte or so, so that a long range is not held in memory
            // whole.
            if (text.size() >= (1 << 20)) {
                if (out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
                    error = out.errorString();
                    return false;
                }
                text.clear();
            }
        }
    }
    // The flush brings out errors, such as a full disk, that buffered writes may not have shown
    // yet.
    if (out.write(text.data(), qint64(text.size())) != qint64(text.size()) || !out.flush()) {
        error = out.errorString();
        return false;
    }
    return true;
}

} // namespace record
