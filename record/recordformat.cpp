/*
 * Turns exchanges into the text of a record file: the '#' header, a CSV line for an exchange and a
 * '#' line for an event. It appends to strings and writes no file itself. Times pass through one
 * wall clock fixed at construction, so the start, the rows and the events share one origin. The
 * helpers write numbers without the locale and keep free text on one line or in quotes, because a
 * stray line break would split a record.
 */
#include "record/recordformat.h"

#include <array>
#include <charconv>

#include "protocol/hextext.h"
#include "serial/settings.h"

namespace record {

namespace {

void AppendInt(std::string& out, std::int64_t value) {
    // A 64-bit value takes at most 20 characters with its sign, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// value / 10^decimals with exactly that many decimals; value >= 0.
void AppendFixed(std::string& out, std::int64_t value, int decimals) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // The sign goes out first because the division would lose it: -500 with 3 decimals has a whole
    // part of 0 and must read -0.500.
    if (value < 0) {
        out += '-';
        value = -value;
    }
    AppendInt(out, value / scale);
    out += '.';
    std::int64_t rest = value % scale;
    // Limits decimals to 8.
    char fraction[8];
    // Filled from the last digit back so that leading zeros stay: 12005 with 3 decimals leaves a
    // rest of 5, written as 005 after "12.".
    for (int i = decimals - 1; i >= 0; --i) {
        fraction[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    out.append(fraction, static_cast<std::size_t>(decimals));
}

void AppendHex(std::string& out, const QByteArray& bytes) {
    protocol::AppendHexWithBlanks(out, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                 static_cast<std::size_t>(bytes.size())));
}

// Quoted, with inner quotes doubled, when the text holds a comma, a quote or a line break.
void AppendField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// One header value on one line, whatever it holds.
std::string HeaderValue(const QString& text) {
    QString flat = text;
    // A line break left in the value would start a line without '#', which a reader would take for
    // the column line or an exchange.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return flat.toStdString();
}

} // namespace

QString LineText(const QString& settings) {
    const auto parsed = serial::ParseSettings(settings);
    if (!parsed)
        return settings;
    // 1.5 stop bits needs its own text, as int() would cut it to 1.
    return QStringLiteral("%1 %2%3%4")
        .arg(parsed->baudRate)
        .arg(parsed->dataBits)
        .arg(QLatin1Char(parsed->parity))
        .arg(parsed->stopBits == 1.5 ? QStringLiteral("1.5") : QString::number(int(parsed->stopBits)));
}

// m_startMs is computed from m_clock, so m_clock must stay declared before it. When the header
// brings a clock, that clock also gives the start's time and header.started goes unused.
RecordFormat::RecordFormat(const RecordHeader& header)
    : m_header(header), m_clock(header.clock.value_or(WallClock{header.started.toMSecsSinceEpoch(),
                                                                header.startedAt})),
      m_startMs(m_clock.ms(header.startedAt)) {}

std::string RecordFormat::header() const {
    std::string out = "# VT28C71-DS record\n";
    out += "# program: " + HeaderValue(m_header.program) + '\n';
    out += "# port: " + HeaderValue(m_header.port) + '\n';
    out += "# line: " + HeaderValue(m_header.line) + '\n';
    if (!m_header.modules.isEmpty()) {
        out += "# modules: " + HeaderValue(m_header.modules) + '\n';
    }
    out += "# started: ";
    m_time.appendIso(out, m_startMs);
    out += '\n';
    out += "# times local with UTC offset; elapsed_s from the start; readings in ug/m3; round trip in ms\n";
    out += Columns;
    out += '\n';
    return out;
}

void RecordFormat::appendLine(std::string& out, const Exchange& exchange) {
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    const std::int64_t timeMs = m_clock.ms(exchange.sent);
    // Taken from the two rounded times, so elapsed_s is exactly the difference between the row's
    // time and the header's start.
    const std::int64_t elapsedMs = timeMs - m_startMs;

    m_time.appendIso(out, timeMs);
    out += ',';
    AppendFixed(out, elapsedMs, 3);
    out += ',';
    if (const auto address = exchange.address())
        AppendInt(out, *address);
    out += ',';
    // Both values or neither: without a full ok reading the two fields stay empty, but their
    // commas are still written so that the later columns keep their places.
    const bool reading = exchange.result == Result::Ok && exchange.pm25 && exchange.pm10;
    if (reading)
        AppendFixed(out, *exchange.pm25, 1);
    out += ',';
    if (reading)
        AppendFixed(out, *exchange.pm10, 1);
    out += ',';
    out += ResultNameStem(exchange.result);
    if (exchange.result == Result::Exception)
        protocol::AppendHexDigits(out, exchange.exceptionCode);
    out += ',';
    if (exchange.roundTrip) {
        const std::int64_t us = duration_cast<microseconds>(*exchange.roundTrip).count();
        // Rounds microseconds to the nearest tenth of a millisecond: 12350 us becomes 124 tenths,
        // written as 12.4.
        AppendFixed(out, (us + 50) / 100, 1);
    }
    out += ',';
    // A stack buffer spares an allocation per line; the names of all flags joined by ';' have to
    // fit in it.
    std::array<char, 64> flags;
    std::size_t flagsLength = 0;
    for (int i = 0; i < FlagCount; ++i) {
        if (exchange.flags & (1 << i)) {
            if (flagsLength > 0)
                flags[flagsLength++] = ';';
            for (const char* name = FlagName(static_cast<Flag>(1 << i)); *name; ++name)
                flags[flagsLength++] = *name;
        }
    }
    AppendField(out, std::string_view(flags.data(), flagsLength));
    out += ',';
    AppendHex(out, exchange.request);
    out += ',';
    AppendHex(out, exchange.reply);
    out += '\n';
}

void RecordFormat::appendEvent(std::string& out, Clock::time_point at, const QString& text) {
    out += "# ";
    m_time.appendIso(out, m_clock.ms(at));
    out += ' ';
    out += HeaderValue(text);
    out += '\n';
}

} // namespace record
