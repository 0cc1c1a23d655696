#pragma once

#include <QCoreApplication>

namespace testsupport {

// Runs what waits in the event loop (the serial component's events among it) and what that queues
// in turn, without waiting for anything new: the component raises OnComm from the event loop only.
// Queued calls first, a few rounds, since a handler may queue more; then one turn of the event loop
// for what the system reports (a device's readiness).
inline void RunQueued() {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::processEvents();
}

} // namespace testsupport
