// vt28c71: the VT28C71-DS dust sensor module from the command line (read, log, address, scan).

#include <QCoreApplication>

#include "cli/run.h"

int main(int argc, char** argv) {
    // Qt's own event dispatcher, not GLib's: a poll loop with fewer system calls per exchange, and
    // no GLib main context to set up at start.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    return cli::Run(QCoreApplication::arguments());
}
