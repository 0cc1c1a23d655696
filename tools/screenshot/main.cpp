// vt28c71-screenshot: the picture of the tool for its documentation. Builds the tool as its program
// does, presses "单次" once the window is up, waits for the reply (at most a few seconds), saves the
// window as a PNG and ends: exit code 0 when a reply was shown and the picture written, 1 otherwise.
// Message boxes are written to standard error instead of opening, so nothing waits for a click.
//   vt28c71-screenshot OUTPUT.png     (COM1 from VT28C71_PORTS, as for the tool)
#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "ui/tool.h"

namespace {

constexpr int SettleMs = 500;     // let the window map and paint before pressing the button
constexpr int ReplyWaitMs = 5000; // the simulator answers within milliseconds; this is generous
constexpr int PollMs = 100;

void Finish(ui::MainWindow& window, const QString& path, bool replied) {
    QApplication::processEvents();
    const bool saved = window.grab().save(path, "PNG");
    if (!saved) {
        std::fprintf(stderr, "vt28c71-screenshot: cannot write %s\n", qPrintable(path));
    }
    if (!replied) {
        std::fprintf(stderr, "vt28c71-screenshot: no reply to the single read; is COM1 "
                             "(VT28C71_PORTS) the simulator?\n");
    }
    QApplication::exit(saved && replied ? 0 : 1);
}

void PressSingleReadAndSave(ui::MainWindow& window, const QString& path) {
    window.findChild<QPushButton*>(QStringLiteral("comDoOnce"))->click();
    auto* poll = new QTimer(&window);
    const QDeadlineTimer deadline(ReplyWaitMs);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, path, poll, deadline] {
        const bool replied = !window.text(controller::MainView::Field::txtState).isEmpty();
        if (!replied && !deadline.hasExpired()) {
            return;
        }
        poll->stop();
        // One more pause so the values and the green lamp are painted.
        QTimer::singleShot(SettleMs, &window, [&window, path, replied] { Finish(window, path, replied); });
    });
    poll->start(PollMs);
}

} // namespace

int main(int argc, char* argv[]) {
    // Checked before the application starts, so that a wrong call is told so even without a display.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vt28c71-screenshot OUTPUT.png\n"
                             "Saves a picture of the tool's window after one single read on COM1 "
                             "(set VT28C71_PORTS to the simulator's device).\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString path = QApplication::arguments().at(1);

    ui::Tool::prepare(app);
    ui::Tool tool;
    tool.window().setMessageHandler([](const controller::MainView::Message& message) {
        std::fprintf(stderr, "vt28c71-screenshot: message: %s\n", qPrintable(message.text));
    });
    QTimer::singleShot(SettleMs, &tool.window(),
                       [&tool, path] { PressSingleReadAndSave(tool.window(), path); });
    tool.show();
    return QApplication::exec();
}
