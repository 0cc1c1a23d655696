#pragma once

#include <QStringList>

namespace cli {

// The whole program: parses the command line, opens the port and runs the command. The exit status.
int Run(const QStringList& arguments);

} // namespace cli
