/*
 * Words the facts of a comparison, its shortfalls and notes, as English sentences. Each text
 * function picks a sentence by the kind and fills in only the fields that belong to it, so whoever
 * builds a Shortfall or ComparisonNote must set those fields for its kind. Interval lengths and
 * overlaps go through IntervalName and SpanText, which keeps their wording the same throughout.
 */
#include "analysis/comparisontext.h"

#include <cstdlib>

#include <QStringList>

namespace analysis {

namespace {
// Zero takes the plural too: "0 paired means".
QString Plural(int count) {
    return count == 1 ? QString() : QStringLiteral("s");
}
} // namespace

// Rounding comes first, and the branches see only whole minutes. 29'999 ms is "under a minute"
// while 30'000 ms is "1 min"; 59.5 minutes rounds to 60 and reads "1 h".
QString SpanText(std::int64_t ms) {
    const std::int64_t minutes = WholeMinutes(ms);
    if (minutes < 1)
        return QStringLiteral("under a minute");
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return minutes % 60 ? QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60)
                        : QStringLiteral("%1 h").arg(minutes / 60);
}

QString ShortfallText(const Shortfall& reason) {
    using Kind = Shortfall::Kind;
    // There is no default label: a kind added without a case here ends in the empty text at the
    // bottom.
    switch (reason.kind) {
    case Kind::None:
        return {};
    case Kind::TooFewPairs: {
        QString text = QStringLiteral("%1 paired mean%2, %3 needed")
                           .arg(reason.count)
                           .arg(Plural(reason.count))
                           .arg(reason.needed);
        // The means stay at -1 until Explain fills them in, so a shortfall straight from Agree
        // gets the short sentence.
        if (reason.unitMeans >= 0)
            text += QStringLiteral(" (%1 counted %2 means of the unit, %3 of the reference)")
                        .arg(reason.unitMeans)
                        .arg(IntervalName(reason.intervalMs))
                        .arg(reason.referenceMeans);
        return text;
    }
    case Kind::ReferenceMeanNotAbove0:
        return QStringLiteral("the reference's mean is not above 0: no NRMSE");
    case Kind::ReferenceFlat:
        return QStringLiteral("the reference's means do not vary: no slope, intercept or R²");
    case Kind::UnitFlat:
        return QStringLiteral("the unit's means do not vary: no R²");
    case Kind::NoReadings:
        return QStringLiteral("the unit has no readings");
    case Kind::NoOverlap:
        return QStringLiteral(
            "the unit's readings and the reference's do not overlap in time (a wrong time zone?)");
    case Kind::ShortOverlap:
        // Passing both texts in one call fills the two places at once, so nothing in the first can
        // be taken for a place marker.
        return QStringLiteral("the unit and the reference overlap for %1, less than 75 % of %2")
            .arg(SpanText(reason.overlapMs), IntervalName(reason.intervalMs));
    case Kind::OneUnit:
        return QStringLiteral("one unit: no precision between units");
    case Kind::TooFewCommonIntervals:
        return QStringLiteral("%1 interval%2 in which every unit has a mean, %3 needed")
            .arg(reason.count)
            .arg(Plural(reason.count))
            .arg(reason.needed);
    case Kind::UnitsMeanNotAbove0:
        return QStringLiteral("the units' mean is not above 0: no CV");
    }
    return {};
}

QString ShortfallsText(const std::vector<Shortfall>& reasons) {
    QStringList texts;
    // A reason of kind None would add an empty entry and leave a bare separator, so callers should
    // pass real reasons only.
    for (const Shortfall& reason : reasons)
        texts.append(ShortfallText(reason));
    return texts.join(QStringLiteral("; "));
}

QString NoteText(const ComparisonNote& note) {
    using Kind = ComparisonNote::Kind;
    switch (note.kind) {
    case Kind::NoTargets:
        return QStringLiteral("no targets for %1: there is no public default; give them with --targets FILE")
            .arg(QuantityName(note.quantity));
    case Kind::ReferenceLikelyMilligram:
        return QStringLiteral("the units read about %1 × the reference: the reference is likely in mg/m3, "
                              "not ug/m3 (give --unit mg)")
            .arg(note.factor);
    case Kind::ReferenceLikelyMicrogram:
        return QStringLiteral("the reference reads about %1 × the units: it is likely in ug/m3, not mg/m3 "
                              "(leave out --unit mg)")
            .arg(note.factor);
    case Kind::LikelyTimeShift:
        // The sign is written on its own and the hours as an absolute value, so -3 reads "-3 h"
        // and 3 reads "+3 h". Both R² values get two decimals.
        return QStringLiteral(
                   "the units agree far better with the reference's times moved by %1%2 h (R² %3 against "
                   "%4): the time zone of the reference or of the records is likely wrong (--time-zone)")
            .arg(note.hours > 0 ? QStringLiteral("+") : QStringLiteral("-"))
            .arg(std::abs(note.hours))
            .arg(note.movedR2, 0, 'f', 2)
            .arg(note.unmovedR2, 0, 'f', 2);
    case Kind::DayFirstGuessed:
        return QStringLiteral("no day above 12 in the reference's dates: read day first; give --time-format "
                              "month-first if they are month first");
    case Kind::LastLineCut:
        return QStringLiteral("%1: its last line was cut short and is left out").arg(note.path);
    }
    return {};
}

} // namespace analysis
