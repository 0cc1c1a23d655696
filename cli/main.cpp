// vt28c71: the VT28C71-DS dust sensor module from the command line (read, log, address, scan).

#include <QCoreApplication>

#include "cli/run.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return cli::Run(QCoreApplication::arguments());
}
