/*
 * Turns the statistics, check states and record header of a log run into text; it prints nothing
 * and keeps no state between calls. The status line and the end summary draw on the same helpers,
 * so readings and result counts look alike in both. Readings stay in tenths until they are
 * formatted here, and a missing value becomes "-", never 0. Check times are converted to
 * wall-clock time through the two start times in the header.
 */
#include "cli/runsummary.h"

#include <QStringList>

#include "cli/statusline.h"

namespace cli {

namespace {

QString Tenths(std::optional<double> tenths) {
    return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QStringLiteral("-");
}

// Widens to double so that both kinds share one format: 123 gives "12.3". The optional is spelled
// out because a bare number would convert to either overload and be ambiguous.
QString Tenths(std::optional<std::uint16_t> tenths) {
    return tenths ? Tenths(std::optional<double>(*tenths)) : QStringLiteral("-");
}

// Results appear in the order of their enum values, and those with a zero count are left out.
// Exceptions are split by code, so two different codes make two entries.
QString ResultCounts(const record::Statistics& statistics) {
    QStringList counts;
    for (int i = 0; i < record::ResultCount; ++i) {
        const auto result = static_cast<record::Result>(i);
        if (result == record::Result::Exception) {
            // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop
            // would not end.
            for (int code = 0; code < 256; ++code) {
                if (const std::uint64_t n = statistics.exceptions(static_cast<std::uint8_t>(code))) {
                    counts.append(QStringLiteral("%1 %2")
                                      .arg(record::ResultName(result, static_cast<std::uint8_t>(code)))
                                      .arg(n));
                }
            }
        } else if (const std::uint64_t n = statistics.count(result)) {
            counts.append(QStringLiteral("%1 %2").arg(record::ResultName(result)).arg(n));
        }
    }
    return counts.isEmpty() ? QStringLiteral("none") : counts.join(QStringLiteral(", "));
}

QString ReadingLine(const record::Statistics& statistics, record::Statistics::Reading reading) {
    const record::Statistics::Figures& figures = statistics.figures(reading);
    QString line =
        QStringLiteral("last %1, min %2, max %3, mean %4")
            .arg(Tenths(figures.last), Tenths(figures.min), Tenths(figures.max), Tenths(figures.mean));
    // Indexed by the same number as Statistics::Windows: a change to the windows there needs the
    // same change here, in the same order.
    static const char* const WindowNames[] = {"1 min", "15 min", "1 h"};
    for (std::size_t window = 0; window < record::Statistics::Windows.size(); ++window) {
        const std::optional<record::Statistics::Mean> mean = statistics.slidingMean(reading, window);
        line += QStringLiteral("; %1 %2").arg(QLatin1String(WindowNames[window]),
                                              mean ? Tenths(std::optional<double>(mean->value))
                                                   : QStringLiteral("-"));
        // A mean that does not cover its whole window is still shown, but marked.
        if (mean && !mean->complete) {
            line += QStringLiteral(" (incomplete)");
        }
    }
    return line;
}

QString SeverityName(record::Checks::Severity severity) {
    switch (severity) {
    case record::Checks::Severity::Pass:
        return QStringLiteral("pass");
    case record::Checks::Severity::Warning:
        return QStringLiteral("warning");
    case record::Checks::Severity::Fail:
        return QStringLiteral("fail");
    }
    return {};
}

// Adds the time since startedAt to the wall-clock start. With a start at 10:00:00, a point 90.5 s
// later reads 10:01:30, since Qt::ISODate leaves out milliseconds.
QString WallClock(const record::RecordHeader& header, record::Clock::time_point at) {
    const auto sinceStart = std::chrono::duration_cast<std::chrono::milliseconds>(at - header.startedAt);
    return header.started.addMSecs(sinceStart.count()).toString(Qt::ISODate);
}

} // namespace

QString StatusText(const record::Statistics& statistics, std::chrono::seconds elapsed) {
    using Reading = record::Statistics::Reading;
    return QStringLiteral("PM2.5 %1  PM10 %2 ug/m3 | %3 | %4")
        .arg(Tenths(statistics.figures(Reading::Pm25).last), Tenths(statistics.figures(Reading::Pm10).last),
             ResultCounts(statistics), ClockText(elapsed));
}

QString SummaryText(const record::Statistics& statistics, const record::Checks& checks,
                    const record::RecordHeader& header, std::chrono::seconds elapsed) {
    using Reading = record::Statistics::Reading;
    // The count takes %1; the call with several strings then fills %2 to %5 in one pass, so a
    // percent sign in the port name is not taken for a placeholder.
    QString text =
        QStringLiteral("%1 %2 in %3 (%4 at %5)\n")
            .arg(statistics.exchanges())
            .arg(statistics.exchanges() == 1 ? QStringLiteral("exchange") : QStringLiteral("exchanges"),
                 ClockText(elapsed), header.port, header.line);
    text += QStringLiteral("  results: %1\n").arg(ResultCounts(statistics));
    const std::optional<double> rate = statistics.replyRate();
    const std::optional<double> median = statistics.roundTripMedianMs();
    const std::optional<double> p99 = statistics.roundTripP99Ms();
    // The rate is a fraction, so 0.985 prints as "98.5 %".
    text += QStringLiteral("  reply rate %1, round trip median %2, p99 %3\n")
                .arg(rate ? QString::number(*rate * 100, 'f', 1) + QStringLiteral(" %") : QStringLiteral("-"),
                     median ? QString::number(*median, 'f', 1) + QStringLiteral(" ms") : QStringLiteral("-"),
                     p99 ? QString::number(*p99, 'f', 1) + QStringLiteral(" ms") : QStringLiteral("-"));
    text += QStringLiteral("  PM2.5 ug/m3: %1\n").arg(ReadingLine(statistics, Reading::Pm25));
    text += QStringLiteral("  PM10 ug/m3: %1\n").arg(ReadingLine(statistics, Reading::Pm10));
    QStringList states;
    for (int i = 0; i < record::FlagCount; ++i) {
        // Flags are single bits, numbered from bit 0 without gaps up to FlagCount.
        const auto flag = static_cast<record::Flag>(1 << i);
        const record::Checks::State& state = checks.state(flag);
        QString entry = QStringLiteral("%1 %2").arg(QLatin1String(record::FlagName(flag)),
                                                    SeverityName(checks.severity(flag)));
        // A check that has not fired is listed too, with its severity alone.
        if (state.count > 0 && state.last) {
            const QString last = WallClock(header, *state.last);
            entry += state.count == 1 ? QStringLiteral(" (once, %1)").arg(last)
                                      : QStringLiteral(" (%1 times, last %2)").arg(state.count).arg(last);
        }
        states.append(entry);
    }
    text += QStringLiteral("  checks: %1\n").arg(states.join(QStringLiteral(", ")));
    return text;
}

} // namespace cli
