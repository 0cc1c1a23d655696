#pragma once

#include <QByteArray>
#include <QString>

#include "analysis/testplan.h"
#include "analysis/testverdict.h"
#include "record/testtally.h"

namespace report {

// Everything a unit's test report shows.
struct UnitReport {
    record::UnitTest unit;
    analysis::TestPlan plan;
    analysis::TestVerdict verdict;
    analysis::ReferenceMeans reference; // used only when the plan has a reference criterion
    QString station;
    QString operatorName;
};

// The unit's report as one self-contained HTML page (no scripts, fonts or pictures from elsewhere):
// the verdict large, the criteria missed first, each measured value against its limits, the unit's
// trend as inline SVG, its serial number, port, address, station, operator, times, the plan and its
// hash. Texts in the chosen language; every text from outside escaped.
QString UnitReportHtml(const UnitReport& report);
// The same as JSON, with stable English names.
QByteArray UnitReportJson(const UnitReport& report);

// A serial number made safe as part of a file name: letters, digits, '-', '_' and '.' kept, every
// other character '_', no leading '.', at most 64 characters; "unit" when nothing is left.
QString SafeFilePart(const QString& serial);

} // namespace report
