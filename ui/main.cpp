// vt28c71-tester: the desktop test tool for the VT28C71-DS dust sensor module.
#include <QApplication>

#include "controller/frmmain.h"
#include "serial/qtserialport.h"
#include "ui/mainwindow.h"
#include "ui/screenshot.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vt28c71-tester"));

    serial::QtSerialPort port;
    ui::MainWindow window;
    controller::frmMain controller(window, port);
    window.load(controller);

    if (const QString path = qEnvironmentVariable("VT28C71_SCREENSHOT"); !path.isEmpty()) {
        ui::ArmScreenshot(window, path);
    }
    window.showCentred();
    return QApplication::exec();
}
