/*
 * Blocks the caller in a nested event loop until a timer quits it.
 */
#include "bench/common/windowedtool.h"

#include <QEventLoop>
#include <QTimer>

namespace bench {

void RunEventLoop(int milliseconds) {
    QEventLoop loop;
    // A coarse timer could miss by 5 %.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
