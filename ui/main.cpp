// vt28c71-tester: the desktop test tool for the VT28C71-DS dust sensor module.
#include <QApplication>

#include <cstdlib>

#include "app/stopsignals.h"
#include "ui/tool.h"

namespace {

ui::Tool* RunningTool = nullptr;

// The display's toolkit ends the process with exit() when the connection to the X server breaks,
// past the event loop and the tool's destructor: the port is closed here, so that its lock goes
// and the record notes it.
void ClosePortAtExit() {
    if (RunningTool)
        (void)RunningTool->port().setPortOpen(false);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Stopped by kill, logout or Ctrl+C in its terminal, the tool ends as when its window closes.
    app::StopSignals stopSignals;
    QObject::connect(&stopSignals, &app::StopSignals::stop, &app, &QCoreApplication::quit);
    ui::Tool::prepare(app);
    ui::Tool tool;
    RunningTool = &tool;
    std::atexit(ClosePortAtExit);
    tool.show();
    const int status = QApplication::exec();
    RunningTool = nullptr;
    return status;
}
