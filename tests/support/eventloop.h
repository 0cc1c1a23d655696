#pragma once

#include <QCoreApplication>

namespace testsupport {

// Runs what waits in the event loop (the serial component's events among it) and what that queues
// in turn, without waiting for anything new: the component raises OnComm from the event loop only.
inline void RunQueued() {
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::processEvents();
    }
}

} // namespace testsupport
