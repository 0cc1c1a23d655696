#pragma once

#include <functional>

#include <QObject>
#include <QPlainTextEdit>
#include <QTimer>

#include "ui/tool.h"

namespace bench {

// The tool put together as its program does (ui::Tool: the serial component, the window, the
// controller and the record of the line), the window shown. Message boxes are counted instead of
// shown, since a modal box would hold the benchmark. Needs a QApplication; COM1 comes from
// VT28C71_PORTS.
struct WindowedTool {
    using Field = controller::MainView::Field;

    ui::Tool tool;
    serial::TtyPort& port = tool.port();
    ui::MainWindow& window = tool.window();
    controller::frmMain& frm = tool.controller();
    int messages = 0;
    // Called with each text txtState takes, as the window shows it.
    std::function<void(Field, const QString&)> onText;

    WindowedTool() {
        window.setMessageHandler([this](const controller::MainView::Message&) { ++messages; });
        auto* received = window.findChild<QPlainTextEdit*>(QStringLiteral("txtState"));
        QObject::connect(received, &QPlainTextEdit::textChanged, received, [this, received] {
            if (onText)
                onText(Field::txtState, received->toPlainText());
        });
        tool.show();
    }
    bool portOpen() const {
        const auto open = port.PortOpen();
        return open.ok() && *open;
    }
    // Timer2, whose ticks poll during cyclic reading.
    QTimer& timer2() { return *window.findChild<QTimer*>(QStringLiteral("Timer2")); }
};

// Runs the event loop for the given time.
void RunEventLoop(int milliseconds);

} // namespace bench
