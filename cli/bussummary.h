#pragma once

#include <chrono>
#include <cstdint>

#include <QList>
#include <QString>

#include "master/buspoller.h"
#include "master/collision.h"
#include "record/modulerecords.h"
#include "record/recordformat.h"
#include "record/spread.h"

namespace cli {

// One module's line of a bus's status and summary.
struct BusModule {
    std::uint8_t address = 0;
    const record::ModuleRecords::Module* record = nullptr; // null: never polled
    const master::BusPoller::Module* poller = nullptr;
};

// The status line of a log run on a bus: each module's latest readings or result, the time so far.
QString BusStatusText(const QList<BusModule>& modules, std::chrono::seconds elapsed);

// The end summary of a log run on a bus: a table, one row per module, with its reply rate, round
// trip, readings and the checks that fired; the modules asked less often for their silence; the
// spread between the modules; the addresses two modules may share.
QString BusSummaryText(const QList<BusModule>& modules, const record::Spread& spread,
                       const master::AddressList& shared, const record::RecordHeader& header,
                       std::chrono::seconds elapsed);

} // namespace cli
