#pragma once

#include "cli/commandline.h"
#include "master/session.h"

// The commands, each on a session whose port is open at the line's baud rate (scan opens its own
// rates). Each returns the program's exit status.
namespace cli {

using master::Session;

int RunRead(const Invocation& invocation, Session& session);
int RunLog(const Invocation& invocation, Session& session);
int RunAddress(const Invocation& invocation, Session& session);
int RunSetAddress(const Invocation& invocation, Session& session);
int RunScan(const Invocation& invocation, Session& session);

} // namespace cli
