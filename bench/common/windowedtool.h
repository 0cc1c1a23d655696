#pragma once

#include <functional>

#include "controller/frmmain.h"
#include "serial/qtserialport.h"
#include "ui/mainwindow.h"

namespace bench {

// The tool's real window with hooks that see every field and caption the controller writes;
// drawing and everything else is the window's own.
class InstrumentedWindow final : public ui::MainWindow {
public:
    std::function<void(Field, const QString&)> onText;
    std::function<void(Caption, const QString&)> onCaption;
    int messages = 0;

    InstrumentedWindow() {
        // A modal box would hold the benchmark; it is counted instead.
        setMessageHandler([this](const Message&) { ++messages; });
    }
    void setText(Field field, const QString& text) override {
        ui::MainWindow::setText(field, text);
        if (onText)
            onText(field, text);
    }
    void setCaption(Caption label, const QString& text) override {
        ui::MainWindow::setCaption(label, text);
        if (onCaption)
            onCaption(label, text);
    }
};

// The tool put together as its program does: the real serial component, the window and the
// controller, start-up run, the window shown. Needs a QApplication; COM1 comes from VT28C71_PORTS.
struct WindowedTool {
    serial::QtSerialPort port;
    InstrumentedWindow window;
    controller::frmMain frm{window, port};

    WindowedTool() {
        window.load(frm);
        window.showCentred();
    }
    bool portOpen() const {
        const auto open = port.PortOpen();
        return open.ok() && *open;
    }
};

// Runs the event loop for the given time.
void RunEventLoop(int milliseconds);

} // namespace bench
