// vt28c71-record-screenshot: the picture of the record window beside the main window, for the
// documentation. Builds the tool as its program does, opens the record window as Ctrl+T does, starts
// cyclic reading ("循环") at the interval given, and after the seconds given saves one PNG with both
// windows side by side, as they stand on the screen. Exit code 0 when the history has grown and the
// picture was written, 1 otherwise. Message boxes go to standard error. --centred leaves the main
// window centred on the screen, as the tool opens it (else it stands at the top left); --pause AT,FOR
// stops the reading AT seconds in for FOR seconds (a gap in the trend).
//   vt28c71-record-screenshot [--centred] [--pause AT,FOR] OUTPUT.png [SECONDS [INTERVAL_MS]]
//   (COM1 from VT28C71_PORTS)
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

#include "ui/tool.h"

namespace {

bool SaveSideBySide(const QList<QWidget*>& windows, const QString& path) {
    QList<QPixmap> pictures;
    QRect all;
    for (QWidget* window : windows) {
        pictures << window->grab();
        all |= QRect(window->geometry().topLeft(), pictures.last().deviceIndependentSize().toSize());
    }
    QImage image(all.size(), QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    QPainter painter(&image);
    for (int i = 0; i < windows.size(); ++i)
        painter.drawPixmap(windows[i]->geometry().topLeft() - all.topLeft(), pictures[i]);
    painter.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    const bool centred = args.removeAll(QStringLiteral("--centred")) > 0;
    int pauseAt = -1;
    int pauseFor = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--pause")); at > 0 && at + 1 < args.size()) {
        pauseAt = args.at(at + 1).section(QLatin1Char(','), 0, 0).toInt();
        pauseFor = args.at(at + 1).section(QLatin1Char(','), 1, 1).toInt();
        args.remove(at, 2);
    }
    if (args.size() < 2 || args.size() > 4 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: vt28c71-record-screenshot [--centred] [--pause AT,FOR] OUTPUT.png "
                             "[SECONDS [INTERVAL_MS]]\n"
                             "Opens the record window, reads cyclically for SECONDS (20) every INTERVAL_MS "
                             "(200) on COM1 (set VT28C71_PORTS to the simulator's device), pausing FOR "
                             "seconds at AT, and saves both windows in one picture.\n");
        return 2;
    }
    const QString path = args.at(1);
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 20;
    const QString interval = args.size() > 3 ? args.at(3) : QStringLiteral("200");

    ui::Tool::prepare(app);
    ui::Tool tool;
    tool.window().setMessageHandler([](const controller::MainView::Message& message) {
        std::fprintf(stderr, "vt28c71-record-screenshot: message: %s\n", qPrintable(message.text));
    });
    if (centred)
        tool.show();
    else {
        tool.window().move(0, 0);
        tool.window().show();
    }
    if (pauseAt >= 0) {
        QTimer::singleShot(300 + pauseAt * 1000, &tool.window(), [&] {
            tool.window().findChild<QPushButton*>(QStringLiteral("cmdStopOnce"))->click();
        });
        QTimer::singleShot(300 + (pauseAt + pauseFor) * 1000, &tool.window(), [&] {
            tool.window().findChild<QPushButton*>(QStringLiteral("cmdOneM"))->click();
        });
    }
    QTimer::singleShot(300, &tool.window(), [&] {
        if (!tool.recordWindow().open()) {
            std::fprintf(stderr, "vt28c71-record-screenshot: %s\n", qPrintable(tool.recordWindow().error()));
            QApplication::exit(1);
            return;
        }
        tool.window().findChild<QLineEdit*>(QStringLiteral("txtTimerSet"))->setText(interval);
        tool.window().findChild<QPushButton*>(QStringLiteral("cmdOneM"))->click();
    });
    QTimer::singleShot(300 + seconds * 1000, &tool.window(), [&] {
        tool.window().findChild<QPushButton*>(QStringLiteral("cmdStopOnce"))->click();
        QApplication::processEvents();
        QTimer::singleShot(2 * 1000 + 100, &tool.window(), [&] { // a refresh of the record window or two
            const bool grew = tool.session().history().size() > 1;
            const bool saved = SaveSideBySide({&tool.window(), tool.recordWindow().window()}, path);
            if (!saved)
                std::fprintf(stderr, "vt28c71-record-screenshot: cannot write %s\n", qPrintable(path));
            if (!grew)
                std::fprintf(stderr,
                             "vt28c71-record-screenshot: no exchanges recorded; is COM1 the simulator?\n");
            std::fprintf(stderr, "vt28c71-record-screenshot: %zu exchanges\n",
                         tool.session().history().size());
            QApplication::exit(saved && grew ? 0 : 1);
        });
    });
    return QApplication::exec();
}
