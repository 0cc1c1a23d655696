#pragma once

#include "cli/commandline.h"
#include "master/session.h"
#include "app/stopsignals.h"

// The commands, each on a session whose port is open at the line's baud rate (scan opens its own
// rates). Each returns the program's exit status.
namespace cli {

using master::Session;

// read and log poll every module on every port, each port on a session of its own; stop ends them.
int RunRead(const Invocation& invocation, app::StopSignals& stop);
int RunLog(const Invocation& invocation, app::StopSignals& stop);
// test runs every port on a thread of its own, like log.
int RunTest(const Invocation& invocation, app::StopSignals& stop);
int RunAddress(const Invocation& invocation, Session& session);
int RunSetAddress(const Invocation& invocation, Session& session);
int RunScan(const Invocation& invocation, Session& session);
int RunAssign(const Invocation& invocation, Session& session);
// Needs no port.
int RunPlan(const Invocation& invocation);

} // namespace cli
