// vt28c71-tester: the desktop test tool for the VT28C71-DS dust sensor module.
#include <QApplication>

#include "app/stopsignals.h"
#include "ui/tool.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Stopped by kill, logout or Ctrl+C in its terminal, the tool ends as when its window closes.
    app::StopSignals stopSignals;
    QObject::connect(&stopSignals, &app::StopSignals::stop, &app, &QCoreApplication::quit);
    ui::Tool::prepare(app);
    ui::Tool tool;
    tool.show();
    return QApplication::exec();
}
