/*
 * Turns the figures gathered from several modules on one bus into text: a one-line status and a
 * closing summary. Both walk the same module list and keep a module without a record visible, as a
 * dash or as "not polled". The summary puts a table of one row per module first, then notes on
 * modules that went quiet, the comparison between modules, and addresses that two modules may
 * share. Everything is read from the arguments and returned as a string, so nothing is printed or
 * changed here.
 */
#include "cli/bussummary.h"

#include <QStringList>

#include "cli/statusline.h"

namespace cli {

namespace {

using Reading = record::Statistics::Reading;

// Readings are whole tenths, so 123 becomes "12.3". The dash for a missing reading keeps it apart
// from a measured zero, which shows as "0.0".
QString Tenths(std::optional<std::uint16_t> tenths) {
    return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QStringLiteral("-");
}

// The mean is in tenths too but may hold a fraction: 123.4 becomes 12.34 and is shown as "12.3".
QString TenthsMean(std::optional<double> tenths) {
    return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QStringLiteral("-");
}

// Round trips are in milliseconds already, so unlike the readings they are not divided.
QString Ms(std::optional<double> ms) {
    return ms ? QString::number(*ms, 'f', 1) : QStringLiteral("-");
}

// QString::number writes the minus itself, so only the plus is added; zero counts as positive and
// shows as "+0.0" with one decimal.
QString Signed(double value, int decimals) {
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', decimals);
}

// The checks that fired on the module, by name; "-" when none did.
QString FiredChecks(const record::Checks& checks) {
    QStringList fired;
    // Each flag is one bit, so i = 0 gives 1 and i = 3 gives 8. The flags must fill the bits from
    // 0 to FlagCount - 1 without a gap; one above that would not be listed.
    for (int i = 0; i < record::FlagCount; ++i) {
        const auto flag = static_cast<record::Flag>(1 << i);
        if (const std::uint64_t count = checks.state(flag).count) {
            fired.append(QStringLiteral("%1 %2").arg(QLatin1String(record::FlagName(flag))).arg(count));
        }
    }
    return fired.isEmpty() ? QStringLiteral("-") : fired.join(QStringLiteral(", "));
}

QString Row(const QStringList& cells) {
    // One width for each of the nine columns. The last cell is not padded, so its 0 goes unused.
    // Another column needs its width here as well as a cell in the heading and in both forms of
    // ModuleRow.
    static const int Widths[] = {7, 9, 9, 8, 7, 7, 7, 7, 0};
    QString line = QStringLiteral("  ");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // leftJustified pads but does not cut: "12" in the first column gets five spaces and the
        // separating one, while a cell longer than its width pushes the rest of its line to the
        // right.
        line += i + 1 < cells.size() ? cells[i].leftJustified(Widths[i]) + u' ' : cells[i];
    }
    return line + u'\n';
}

// The cells must keep the order of the heading row in BusSummaryText, since only their position
// ties a figure to its column.
QString ModuleRow(const BusModule& module, const record::Spread& spread) {
    if (!module.record) {
        // Still nine cells, the address, seven dashes and the remark, so that the remark lands in
        // the last column.
        return Row({QString::number(module.address), QStringLiteral("-"), QStringLiteral("-"),
                    QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                    QStringLiteral("-"), QStringLiteral("not polled")});
    }
    const record::Statistics& statistics = module.record->statistics;
    const std::optional<double> rate = statistics.replyRate();
    QString checks = FiredChecks(module.record->checks);
    // Spread warnings are counted in the comparison between modules and not in the module's own
    // checks, so they are joined on here. Two warnings turn a lone "-" into "spread 2"; if other
    // checks fired, ", spread 2" follows them.
    if (const auto found = spread.modules().find(module.address);
        found != spread.modules().end() && found->second.warnings > 0) {
        checks = (checks == QLatin1String("-") ? QString() : checks + QStringLiteral(", ")) +
                 QStringLiteral("spread %1").arg(found->second.warnings);
    }
    // The reply rate is a fraction, so 0.985 is shown as "98.5 %"; without a rate the cell is a
    // dash.
    return Row({QString::number(module.address),
                rate ? QString::number(*rate * 100, 'f', 1) + QStringLiteral(" %") : QStringLiteral("-"),
                Ms(statistics.roundTripMedianMs()), Ms(statistics.roundTripP99Ms()),
                Tenths(statistics.figures(Reading::Pm25).last),
                TenthsMean(statistics.figures(Reading::Pm25).mean),
                Tenths(statistics.figures(Reading::Pm10).last),
                TenthsMean(statistics.figures(Reading::Pm10).mean), checks});
}

// Index 0 stands for PM2.5 and 1 for PM10 in widest, meanUg and largestUg alike. These values are
// in ug/m3, so they are not divided by ten as the readings are.
QString SpreadText(const QList<BusModule>& modules, const record::Spread& spread) {
    // With no compared round the widest differences would mean nothing, so one line says so
    // instead.
    if (spread.rounds() == 0) {
        return QStringLiteral("  spread: no round with two modules' readings to compare\n");
    }
    QString text =
        QStringLiteral("  spread over %1 rounds: widest PM2.5 %2 ug/m3, PM10 %3 ug/m3; check spread "
                       "(outside +-(%4 ug/m3 + %5 %) of the others' median for %6 s)\n")
            .arg(spread.rounds())
            .arg(spread.widest(0), 0, 'f', 1)
            .arg(spread.widest(1), 0, 'f', 1)
            .arg(record::Spread::AllowanceUg, 0, 'f', 0)
            .arg(record::Spread::Share * 100, 0, 'f', 0)
            .arg(std::chrono::seconds(record::Spread::Lasting).count());
    // Follows the order of the module list, to match the table above it; a module that never took
    // part in a comparison has no entry and is left out.
    for (const BusModule& module : modules) {
        const auto found = spread.modules().find(module.address);
        if (found == spread.modules().end()) {
            continue;
        }
        const record::Spread::Module& figures = found->second;
        // The sign tells the side: "+1.5" lies above the others' median and "-1.5" below it.
        text += QStringLiteral("    %1: from the others' median PM2.5 mean %2, largest %3; PM10 mean %4, "
                               "largest %5 ug/m3; %6\n")
                    .arg(module.address)
                    .arg(Signed(figures.meanUg(0), 1), Signed(figures.largestUg[0], 1),
                         Signed(figures.meanUg(1), 1), Signed(figures.largestUg[1], 1),
                         figures.warnings ? QStringLiteral("spread warning (%1 times)").arg(figures.warnings)
                                          : QStringLiteral("spread pass"));
    }
    return text;
}

} // namespace

// Two modules, the second without a record, read "1 12.3/45.6  2 -", PM2.5 before PM10. A module
// that has a record but no reading yet shows "-/-" instead.
QString BusStatusText(const QList<BusModule>& modules, std::chrono::seconds elapsed) {
    QStringList parts;
    std::uint64_t exchanges = 0;
    for (const BusModule& module : modules) {
        if (!module.record) {
            parts.append(QStringLiteral("%1 -").arg(module.address));
            continue;
        }
        const record::Statistics& statistics = module.record->statistics;
        // Modules without a record have left the loop by now and add nothing to the total.
        exchanges += statistics.exchanges();
        parts.append(QStringLiteral("%1 %2/%3")
                         .arg(module.address)
                         .arg(Tenths(statistics.figures(Reading::Pm25).last),
                              Tenths(statistics.figures(Reading::Pm10).last)));
    }
    return QStringLiteral("%1 | %2 exchanges | %3")
        .arg(parts.join(QStringLiteral("  ")), QString::number(exchanges), ClockText(elapsed));
}

QString BusSummaryText(const QList<BusModule>& modules, const record::Spread& spread,
                       const master::AddressList& shared, const record::RecordHeader& header,
                       std::chrono::seconds elapsed) {
    std::uint64_t exchanges = 0;
    for (const BusModule& module : modules) {
        exchanges += module.record ? module.record->statistics.exchanges() : 0;
    }
    QString text = QStringLiteral("%1 exchanges with %2 modules (%3) in %4 (%5 at %6)\n")
                       .arg(QString::number(exchanges), QString::number(modules.size()), header.modules,
                            ClockText(elapsed), header.port, header.line);
    // The headings go through Row as well, so they share the column widths with the lines from
    // ModuleRow.
    text += Row({QStringLiteral("module"), QStringLiteral("replies"), QStringLiteral("rt ms"),
                 QStringLiteral("rt p99"), QStringLiteral("PM2.5"), QStringLiteral("mean"),
                 QStringLiteral("PM10"), QStringLiteral("mean"), QStringLiteral("checks")});
    for (const BusModule& module : modules) {
        text += ModuleRow(module, spread);
    }
    text += QStringLiteral("  (readings in ug/m3: the last and the mean; round trip median and p99)\n");
    for (const BusModule& module : modules) {
        // The poller may be null, so it is tested first. timesQuiet is what selects the module, so
        // one that has since recovered is still mentioned; the quiet flag then only decides
        // whether "until it answered again" is added.
        if (module.poller && module.poller->timesQuiet > 0) {
            text +=
                QStringLiteral("  module %1 did not answer %2 rounds in a row: asked once every %3 rounds "
                               "from then on%4\n")
                    .arg(module.address)
                    .arg(master::BusPoller::QuietAfter)
                    .arg(master::BusPoller::QuietEvery)
                    .arg(module.poller->quiet ? QString() : QStringLiteral(", until it answered again"));
        }
    }
    text += SpreadText(modules, spread);
    // The list comes in already judged; an empty one adds no line.
    for (const std::uint8_t address : shared) {
        text +=
            QStringLiteral("  two modules may share address %1: its replies came garbled while the others "
                           "answered clean; give each module its own address with set-address\n")
                .arg(address);
    }
    return text;
}

} // namespace cli
