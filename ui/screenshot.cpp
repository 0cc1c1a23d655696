/*
 * Runs one read without an operator, in timed steps, because the event loop must keep turning for
 * the reply to arrive. ArmScreenshot only sets this up and returns; the click, the polling and
 * Finish then follow from timers bound to the window.
 */
#include "ui/screenshot.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "ui/mainwindow.h"

namespace ui {

namespace {
constexpr int SettleMs = 500;     // let the window map and paint before pressing the button
constexpr int ReplyWaitMs = 5000; // the simulator answers within milliseconds; this is generous
constexpr int PollMs = 100;

void Finish(MainWindow& window, const QString& path, bool replied) {
    QApplication::processEvents();
    const bool saved = window.grab().save(path, "PNG");
    if (!saved) {
        std::fprintf(stderr, "vt28c71-tester: cannot write %s\n", qPrintable(path));
    }
    if (!replied) {
        std::fprintf(stderr, "vt28c71-tester: no reply to the single read\n");
    }
    QApplication::exit(saved && replied ? 0 : 1);
}
} // namespace

void ArmScreenshot(MainWindow& window, const QString& path) {
    // A modal box would wait for someone to close it and hold up the run.
    window.setMessageHandler([](const controller::MainView::Message& message) {
        std::fprintf(stderr, "vt28c71-tester: message: %s\n", qPrintable(message.text));
    });
    QTimer::singleShot(SettleMs, &window, [&window, path] {
        window.findChild<QPushButton*>(QStringLiteral("comDoOnce"))->click();
        auto* poll = new QTimer(&window);
        // Counted from after the click; the first tick past it goes on without a reply, so a
        // picture is still attempted.
        const QDeadlineTimer deadline(ReplyWaitMs);
        QObject::connect(poll, &QTimer::timeout, &window, [&window, path, poll, deadline] {
            const bool replied = !window.text(controller::MainView::Field::txtState).isEmpty();
            if (!replied && !deadline.hasExpired()) {
                return;
            }
            // Ticks would otherwise continue through the pause below, each scheduling another
            // Finish.
            poll->stop();
            // One more pause so the values and the green lamp are painted.
            QTimer::singleShot(SettleMs, &window,
                               [&window, path, replied] { Finish(window, path, replied); });
        });
        poll->start(PollMs);
    });
}

} // namespace ui
