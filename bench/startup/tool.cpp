// The tool's start-up as its program runs it (ui/main.cpp), with one addition: the first paint of
// the window is reported on standard output and ends the program (bench-startup reads it).
#include <QApplication>

#include "bench/common/firstpaint.h"
#include "controller/frmmain.h"
#include "serial/qtserialport.h"
#include "ui/mainwindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vt28c71-tester"));

    serial::QtSerialPort port;
    ui::MainWindow window;
    controller::frmMain controller(window, port);
    window.load(controller);

    new bench::FirstPaintReporter(&window);
    window.showCentred();
    return QApplication::exec();
}
