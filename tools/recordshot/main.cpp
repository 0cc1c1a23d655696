// vt28c71-record-screenshot: the picture of the record window beside the main window, for the
// documentation. Builds the tool as its program does, opens the record window as Ctrl+T does, starts
// cyclic reading ("循环") at the interval given, and after the seconds given saves one PNG with both
// windows side by side, as they stand on the screen. Exit code 0 when the history has grown and the
// picture was written, 1 otherwise. Message boxes go to standard error.
//   vt28c71-record-screenshot OUTPUT.png [SECONDS [INTERVAL_MS]]   (COM1 from VT28C71_PORTS)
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
    if (argc < 2 || argc > 4 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: vt28c71-record-screenshot OUTPUT.png [SECONDS [INTERVAL_MS]]\n"
                             "Opens the record window, reads cyclically for SECONDS (20) every INTERVAL_MS "
                             "(200) on COM1 (set VT28C71_PORTS to the simulator's device) and saves both "
                             "windows in one picture.\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString path = args.at(1);
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 20;
    const QString interval = args.size() > 3 ? args.at(3) : QStringLiteral("200");

    ui::Tool::prepare(app);
    ui::Tool tool;
    tool.window().setMessageHandler([](const controller::MainView::Message& message) {
        std::fprintf(stderr, "vt28c71-record-screenshot: message: %s\n", qPrintable(message.text));
    });
    tool.window().move(0, 0);
    tool.window().show();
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
        QTimer::singleShot(2 * 200 + 100, &tool.window(), [&] { // a refresh of the record window or two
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
