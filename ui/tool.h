#pragma once

#include "controller/frmmain.h"
#include "record/session.h"
#include "recordwindow/loader.h"
#include "serial/ttyport.h"
#include "ui/mainwindow.h"

class QApplication;

namespace ui {

// The tool put together: the serial component, the main window and the controller between them,
// with start-up (Load) run. The program, the start-up benchmark and the screenshot maker all build
// it here, so whatever the tool consists of is added in this one place. Needs a QApplication; the
// ports come from VT28C71_PORTS as the serial component reads them.
class Tool {
public:
    Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // The application-wide settings of the tool: its name and the language chosen (Chinese unless
    // English was) for its windows and the toolkit's texts. Call
    // once, before a Tool is built.
    static void prepare(QApplication& app);

    // Shows the main window centred on its screen.
    void show();

    MainWindow& window() { return m_window; }
    serial::TtyPort& port() { return m_port; }
    controller::frmMain& controller() { return m_controller; }
    // The record of every exchange on the line since the start, and its window ("测量记录…" in the
    // main window's context menu, Ctrl+T), which is loaded when first opened.
    record::Session& session() { return m_session; }
    recordwindow::Loader& recordWindow() { return m_recordWindow; }

private:
    void addRecordWindowAction();
    void addPortOptionsAction();
    void editPortOptions();
    void retranslate();

    class WindowWatch : public QObject {
    public:
        explicit WindowWatch(Tool& tool) : m_tool(tool) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        Tool& m_tool;
    };

    // Declared in the order they are built: the session watches the port, the controller uses port
    // and window, the window binds to it; the record window goes first when the tool ends.
    record::Session m_session;
    serial::TtyPort m_port;
    MainWindow m_window;
    controller::frmMain m_controller;
    recordwindow::Loader m_recordWindow;
    WindowWatch m_windowWatch{*this};
};

} // namespace ui
