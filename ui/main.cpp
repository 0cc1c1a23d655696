// vt28c71-tester: the desktop test tool for the VT28C71-DS dust sensor module.
#include <QApplication>

#include "ui/tool.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::Tool::prepare(app);
    ui::Tool tool;
    tool.show();
    return QApplication::exec();
}
