// vt28c71: the VT28C71-DS dust sensor module from the command line (read, log, address, scan).

#include <QCoreApplication>
#include <QLoggingCategory>

#include "cli/report.h"
#include "cli/run.h"

int main(int argc, char** argv) {
    // Qt's own event dispatcher, not GLib's: a poll loop with fewer system calls per exchange, and
    // no GLib main context to set up at start.
    qputenv("QT_NO_GLIB", "1");
    // Before anything opens a descriptor: none may become a closed standard output.
    cli::GuardStandardStreams();
    QCoreApplication application(argc, argv);
    // The serial component's own warnings (a lost device, say) would be a second line beside the
    // program's error line; QT_LOGGING_RULES can still turn them, and its traces, on.
    QLoggingCategory::setFilterRules(QStringLiteral("vt28c71.serial.warning=false"));
    return cli::Run(QCoreApplication::arguments());
}
