// The tool's start-up as its program runs it (ui::Tool), with one addition: the first paint of the
// window is reported on standard output and ends the program (bench-startup reads it).
#include <QApplication>

#include "bench/common/firstpaint.h"
#include "ui/tool.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::Tool::prepare(app);
    ui::Tool tool;
    new bench::FirstPaintReporter(&tool.window());
    tool.show();
    return QApplication::exec();
}
