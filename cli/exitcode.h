#pragma once

namespace cli {

// What the program's exit status tells a script.
enum ExitCode : int {
    ExitDone = 0,
    ExitUsage = 1,         // wrong usage (an unknown command or option, a value out of range), or a file
                           // that cannot be read or written
    ExitBadReply = 2,      // no reply, or a reply that is not a good answer to the request
    ExitPort = 3,          // the port cannot be opened, or was lost
    ExitException = 4,     // the module answered with a Modbus exception
    ExitTargetMissed = 5,  // a target or test criterion missed, or a metric that could not be computed
    ExitTestAborted = 6,   // a test aborted (line lost, disk full)
    ExitInterrupted = 130, // SIGINT (128 + 2), after writing what was done
    ExitTerminated = 143,  // SIGTERM (128 + 15), after writing what was done
};

} // namespace cli
