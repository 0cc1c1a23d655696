#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "cli/commandline.h"
#include "master/session.h"
#include "app/stopsignals.h"

namespace cli {

// What one port's work came to: its exit status, and what it prints once every port is done, so that
// the ports' output never interleaves.
struct PortOutcome {
    int status = 0;
    QString out;
    QString err;
};

// The work on one port, on a session made for that port (not yet open).
using PortWork = std::function<PortOutcome(const Bus& bus, std::size_t index, master::Session& session)>;

// Runs work for each of the invocation's ports, all at the same time: one port on this thread, each
// of several on a thread of its own (each its own session and event loop). A SIGINT or SIGTERM ends
// the request or wait under way on every port. The outcomes in the ports' order.
QList<PortOutcome> OnEveryPort(const Invocation& invocation, app::StopSignals& stop, const PortWork& work);

// One status for several modules or ports: a file that could not be written first, then the port
// (3) before no or a bad reply (2) before an exception (4).
int CombinedStatus(const QList<int>& statuses);

// The line options of one port: its device and its first module.
master::LineOptions LineOf(const Invocation& invocation, const Bus& bus);

} // namespace cli
