// Fuzzes the readers of the comparison's input files on any bytes: the first byte chooses a record
// file or a reference instrument's file (and, for a reference, which of its settings are given),
// the rest is the file. Either the file is read, and then every time and value is one the text can
// hold and the series is in time order, or the error names a line of the file.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "analysis/referencefile.h"
#include "fuzz/fuzzcheck.h"
#include "record/recordreader.h"

namespace {

// Years 0 to 9999 with offsets of up to a day either way.
constexpr std::int64_t EarliestMs = -62'167'219'200'000LL - 86'400'000LL;
constexpr std::int64_t LatestMs = 253'402'300'800'000LL + 86'400'000LL;

QString FilePath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("input.csv"));
}

qint64 LineCount(QByteArrayView bytes) { return bytes.count('\n') + 1; }

// "line N: ..." with N a line of the file, where the error names one.
void CheckLineNumber(const QString& error, qint64 lines) {
    static const QRegularExpression named(QStringLiteral("line (\\d+): "));
    const QRegularExpressionMatch match = named.match(error);
    if (match.hasMatch()) {
        const qint64 line = match.captured(1).toLongLong();
        FUZZ_CHECK(line >= 1 && line <= lines, error);
    }
}

void ReadRecord(const QString& path, QByteArrayView bytes) {
    record::RecordReader reader;
    if (!reader.open(path)) {
        FUZZ_CHECK(!reader.error().isEmpty(), QString());
        CheckLineNumber(reader.error(), LineCount(bytes));
        return;
    }
    record::RecordLine line;
    qint64 previous = 0;
    while (reader.next(line)) {
        FUZZ_CHECK(line.lineNumber > previous && line.lineNumber <= LineCount(bytes), QString::number(line.lineNumber));
        previous = line.lineNumber;
        FUZZ_CHECK(line.utcMs >= EarliestMs && line.utcMs <= LatestMs, QString::number(line.utcMs));
        FUZZ_CHECK(!line.address || (*line.address >= 0 && *line.address <= 255), QString());
        FUZZ_CHECK(!line.pm25 || !std::isnan(*line.pm25), QString());
        FUZZ_CHECK(!line.pm10 || !std::isnan(*line.pm10), QString());
    }
    CheckLineNumber(reader.error(), LineCount(bytes));
}

void ReadReference(const QString& path, QByteArrayView bytes, std::uint8_t settings) {
    analysis::ReferenceOptions options;
    if (settings & 1)
        options.timeZone = QStringLiteral("Europe/Berlin");
    if (settings & 2)
        options.separator = ';';
    if (settings & 4)
        options.decimal = ',';
    if (settings & 8)
        options.timeFormat = analysis::NamedTimeFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    if (settings & 16)
        options.valueColumn = QStringLiteral("2");
    if (settings & 32)
        options.quantity = analysis::Quantity::Pm10;
    const auto read = analysis::ReadReferenceFile(path, options);
    if (const auto* error = std::get_if<analysis::ReferenceError>(&read)) {
        const QString text = analysis::ReferenceErrorText(*error);
        FUZZ_CHECK(!text.isEmpty(), QString());
        FUZZ_CHECK(error->line >= 0 && error->line <= LineCount(bytes), text);
        CheckLineNumber(text, LineCount(bytes));
        return;
    }
    const analysis::Series& series = std::get<analysis::ReferenceFile>(read).series;
    FUZZ_CHECK(!series.empty() && series.utcMs.size() == series.values.size(), QString());
    for (std::size_t i = 0; i < series.size(); ++i) {
        FUZZ_CHECK(std::isfinite(series.values[i]), QString::number(series.values[i]));
        FUZZ_CHECK(i == 0 || series.utcMs[i - 1] <= series.utcMs[i], QString::number(i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader input(data, size);
    const std::uint8_t choice = input.byte();
    const QByteArrayView bytes = input.view(size);
    const QString path = FilePath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes.data(), bytes.size());
    file.close();
    if (choice & 0x80)
        ReadRecord(path, bytes);
    else
        ReadReference(path, bytes, choice);
    return 0;
}
