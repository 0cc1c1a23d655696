#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

#include "analysis/series.h"
#include "analysis/timetext.h"

namespace analysis {

enum class ConcentrationUnit { Microgram, Milligram };

// What the user says of a reference file; what is left empty is found in the file.
struct ReferenceOptions {
    QString timeColumn;  // a column's name or its number from 1
    QString valueColumn; // likewise
    std::optional<ConcentrationUnit> unit;
    std::optional<char> separator;
    std::optional<char> decimal;
    std::optional<TimeFormat> timeFormat;
    QString timeZone; // for times without an offset
    Quantity quantity = Quantity::Pm25;
};

// The unit the file's values were read in, and what said so. The series is in ug/m3 whatever it was.
struct ConcentrationUnitRead {
    enum class From { Given, ColumnName, Assumed };
    ConcentrationUnit unit = ConcentrationUnit::Microgram;
    From from = From::Assumed;
};

// The unit in the command line's and the reports' words: "ug/m3 (from the column's name)" and so on.
QString ConcentrationUnitText(const ConcentrationUnitRead& unit);

// A reference instrument's series, and how its file was read (for the report).
struct ReferenceFile {
    QString path;
    Series series; // ug/m3
    QString timeColumn;
    QString valueColumn;
    char separator = ',';
    char decimal = '.';
    QString timeFormat; // its description
    QString timeZone;   // "from the file" or the zone given
    ConcentrationUnitRead unit;
    int skippedLines = 0; // leading lines before the column line (or the data), '#' lines not counted
    qint64 gaps = 0;      // lines without a value
    bool dayFirstGuessed = false; // no day above 12 in its dates: read day first
};

// Why a reference file could not be read, as facts: the command line and the reports word it in
// English with the command line's options for what to give (ReferenceErrorText), the record window
// in its own language. Which fields a kind fills is said beside it.
struct ReferenceError {
    enum class Kind {
        CannotOpen,       // text: the system's reason
        NoLines,          // no lines of data
        NoSeparator,      // no tab, ';', ',' or '|' in the last line
        NoData,           // none in the first number lines (count fields separated by separator, a number among them)
        ColumnOutOfRange, // option's column number given: the file has columns 1 to count
        NoSuchColumn,     // option's column text given: none of that name (detail: its columns)
        NoColumnLine,     // option's column text given by name: the file has no column line
        NoTimeColumn,
        NoValueColumn,   // for quantity
        ValueIsTime,     // the value column found is the time column
        UnknownTimeForm, // the times of column (text: the first) are in no form the reader knows
        UnknownTimeZone, // text: the zone given
        FieldCount,      // at line: number fields where the data has count
        TimeNotInForm,   // at line: the time text is not in the file's form (detail)
        NoOffset,        // at line: the time text carries no UTC offset, and no zone was given
        SkippedHour,     // at line: the time text does not exist in the zone (detail)
        NotANumber,      // at line: the value text in column is no number (with the decimal mark)
        NoValues,        // column holds none
    };
    Kind kind = Kind::NoLines;
    QString path = {};
    qint64 line = 0;
    QString option = {}; // "time" or "value"
    QString text = {};
    QString column = {};
    QString detail = {};
    int number = 0;
    int count = 0;
    char separator = ',';
    char decimal = '.';
    Quantity quantity = Quantity::Pm25;
};

// "PATH: REASON", as the command line says it: "…: no time column found; give --time-column NAME or NUMBER".
QString ReferenceErrorText(const ReferenceError& error);

// The reading a column's name says: PM10 for "PM10", "pm10 (ug/m3)" and the like, else PM2.5.
Quantity QuantityNamed(const QString& column);

// Reads an instrument's CSV file: '#' lines and a few leading lines skipped, the separator (',',
// ';', tab or '|') and the decimal mark found unless given, the columns by name or number, times in
// the common forms. Values are converted to ug/m3. The error says which line and why, or what to give.
std::variant<ReferenceFile, ReferenceError> ReadReferenceFile(const QString& path, const ReferenceOptions& options);

} // namespace analysis
