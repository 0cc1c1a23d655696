#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "record/checks.h"
#include "record/history.h"
#include "record/modulerecords.h"
#include "record/pollrounds.h"
#include "record/recordformat.h"
#include "record/recordindex.h"
#include "record/recordreader.h"
#include "record/statistics.h"

namespace record {

// A record file read back as a past run: its exchanges go into the same history, statistics and
// per-module records that a live run keeps (the checks as the file's flags column recorded them),
// while the lines themselves stay in the file, found again through an index of line offsets. Read it
// in slices (readOn), from a worker thread or the window's; a file that still grows is read on from
// where the last reading stopped.
class PastRecord {
public:
    explicit PastRecord(QString path);
    PastRecord(const PastRecord&) = delete;
    PastRecord& operator=(const PastRecord&) = delete;

    enum class Problem { None, CannotOpen, NotARecord, BadHeader };
    // Reads the file's header and column line. False with problem() and error() when it is no record.
    bool open();
    Problem problem() const { return m_problem; }
    // Why the file could not be opened, or the line that did not parse ("line 12: ...").
    const QString& error() const { return m_error; }

    // Reads up to lines more exchange lines; false at the end of what the file holds now, or at a
    // line that does not parse (error() says which; what came before it stays).
    bool readOn(std::size_t lines);
    // Bytes read so far, and the file's size as last seen.
    qint64 position() const { return m_reader.position(); }
    qint64 fileSize() const;
    // The file has more bytes than were read (a running log writes on).
    bool grown() const { return fileSize() > position(); }
    // The last line lacks its line end (a run killed mid-line, or a writer not finished with it): it
    // is not read until it is whole.
    bool unfinishedLine() const { return m_reader.unfinishedLine(); }
    // A line that did not parse stopped the reading.
    bool stopped() const { return !m_error.isEmpty() && m_problem == Problem::None; }

    const QString& path() const { return m_path; }
    const RecordFileHeader& header() const { return m_reader.header(); }
    // The port as the header names it ("COM1 = /dev/ttyUSB0 (...)"), else the file's name.
    QString port() const;
    // The port's name in the keys of the file's modules: the header's before " = " ("COM1"), a path
    // by its base name ("ttyUSB0", "pts-5").
    const QString& portKey() const { return m_portKey; }

    // The run's history: present once open() succeeded.
    const History* history() const { return m_history.get(); }
    const Statistics& statistics() const { return m_statistics; }
    const Checks& checks() const { return m_checks; }
    const ModuleRecords& modules() const { return m_modules; }
    // A module's trend, as the live session keeps it: its exchanges and the line's rows of no module;
    // nullptr for a module not in the file.
    const History* moduleHistory(const ModuleKey& key) const;
    // The poll rounds of the file's modules and their spread; nullptr before a round.
    const PollRounds* rounds() const { return m_rounds.last() ? &m_rounds : nullptr; }
    WallClock clock() const { return m_clock; }
    std::uint64_t generation() const { return m_generation; }

    // Every exchange line read, known result or not.
    std::size_t lines() const { return m_index.size(); }
    // Lines with a result this program does not know: kept as they are, and counted.
    std::size_t unknownResults() const { return m_unknownResults; }
    // The unknown results' names, the first few.
    const std::vector<std::string>& unknownNames() const { return m_unknownNames; }

    // Reads exchange lines [first, first + count) back from the file, each handed to row (its views
    // hold during the call). False with error when the file cannot be read.
    bool readLines(std::size_t first, std::size_t count, const std::function<void(const RecordLine&)>& row,
                   QString& error) const;
    // Writes the file's header and the lines whose time lies in [beginMs, endMs] ('#' lines among
    // them too) to path as a record file.
    bool writeRange(qint64 beginMs, qint64 endMs, const QString& path, QString& error) const;

private:
    void take(const RecordLine& line);
    void addToModule(const Exchange& exchange);
    void takeComment(std::string_view text);
    Exchange exchangeOf(const RecordLine& line, const NamedResult& named) const;
    Clock::time_point at(std::int64_t utcMs) const;
    // A reader of the same file for reading back, positioned at exchange line n's block; nullptr with
    // error when the file cannot be read.
    RecordReader* backReader(std::size_t n, bool comments, QString& error) const;

    QString m_path;
    RecordReader m_reader;
    Problem m_problem = Problem::None;
    QString m_error;
    qint64 m_headerEnd = 0; // the first byte after the column line
    std::optional<std::int64_t> m_startedMs;
    WallClock m_clock;
    std::int64_t m_latestMs = INT64_MIN;
    std::unique_ptr<History> m_history;
    Statistics m_statistics;
    Checks m_checks;
    ModuleRecords m_modules;
    std::map<ModuleKey, std::unique_ptr<History>> m_moduleHistories;
    PollRounds m_rounds;
    QString m_port;
    QString m_portKey;
    RecordIndex m_index;
    std::size_t m_unknownResults = 0;
    std::vector<std::string> m_unknownNames;
    std::uint64_t m_generation = 0;
    mutable std::unique_ptr<RecordReader> m_back;
};

} // namespace record
