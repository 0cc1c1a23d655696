// vt28c71-record-screenshot: the picture of the record window beside the main window, for the
// documentation. Builds the tool as its program does, opens the record window as Ctrl+T does, starts
// cyclic reading ("循环") at the interval given, and after the seconds given saves one PNG with both
// windows side by side, as they stand on the screen. Exit code 0 when the history has grown and the
// picture was written, 1 otherwise. Message boxes go to standard error. --centred leaves the main
// window centred on the screen, as the tool opens it (else it stands at the top left); --pause AT,FOR
// stops the reading AT seconds in for FOR seconds (a gap in the trend). --bus N polls the modules at
// addresses 1 to N on COM1's device in turn instead, one every INTERVAL_MS, the record taking in that
// line as it takes the window's (the main window polls one address), and saves the record window
// alone, on its page comparing the modules.
//   vt28c71-record-screenshot [--centred] [--pause AT,FOR] [--bus N] OUTPUT.png [SECONDS [INTERVAL_MS]]
//   (COM1 from VT28C71_PORTS)
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "protocol/requestframe.h"
#include "serial/portmap.h"
#include "serial/ttyport.h"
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

// Polls the modules at 1 to count in turn on the device, the line reported to observer.
class BusFeed {
public:
    BusFeed(serial::LineObserver& observer, int count, int intervalMs) : m_count(count) {
        m_port.setLineObserver(&observer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { pollNext(); });
    }
    // Empty, or why the device did not open.
    QString start(const QString& device) {
        for (const serial::Status& step :
             {m_port.setDevice(device), m_port.setSettings(QStringLiteral("9600,N,8,1")), m_port.setPortOpen(true)}) {
            if (!step)
                return step.reason();
        }
        m_timer.start();
        return {};
    }
    void stop() {
        m_timer.stop();
        (void)m_port.setPortOpen(false);
    }

private:
    void pollNext() {
        (void)m_port.setInBufferCount(0); // the replies are the record's; nothing here reads them
        const auto frame = protocol::MeasurementPollFrame(std::uint8_t(m_next + 1), protocol::FunctionReadHolding, 0, 2);
        (void)m_port.Output(
            QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())));
        m_next = (m_next + 1) % m_count;
    }

    serial::TtyPort m_port;
    QTimer m_timer;
    int m_count;
    int m_next = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    const bool centred = args.removeAll(QStringLiteral("--centred")) > 0;
    int bus = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--bus")); at > 0 && at + 1 < args.size()) {
        bus = std::clamp(args.at(at + 1).toInt(), 1, 247);
        args.remove(at, 2);
    }
    int pauseAt = -1;
    int pauseFor = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--pause")); at > 0 && at + 1 < args.size()) {
        pauseAt = args.at(at + 1).section(QLatin1Char(','), 0, 0).toInt();
        pauseFor = args.at(at + 1).section(QLatin1Char(','), 1, 1).toInt();
        args.remove(at, 2);
    }
    if (args.size() < 2 || args.size() > 4 || args.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: vt28c71-record-screenshot [--centred] [--pause AT,FOR] [--bus N] OUTPUT.png "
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
    std::unique_ptr<BusFeed> feed;
    if (bus > 0)
        feed = std::make_unique<BusFeed>(tool.session(), bus, interval.toInt());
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
        if (feed) {
            // The window's port lets go of the device ("关闭串口"): the bus is polled from here.
            tool.window().findChild<QPushButton*>(QStringLiteral("Command1"))->click();
            const auto device = serial::DevicePathForPort(1);
            const QString failed = device ? feed->start(*device) : QStringLiteral("COM1 has no device");
            if (!failed.isEmpty()) {
                std::fprintf(stderr, "vt28c71-record-screenshot: the bus: %s\n", qPrintable(failed));
                QApplication::exit(1);
            }
            return;
        }
        tool.window().findChild<QLineEdit*>(QStringLiteral("txtTimerSet"))->setText(interval);
        tool.window().findChild<QPushButton*>(QStringLiteral("cmdOneM"))->click();
    });
    QTimer::singleShot(300 + seconds * 1000, &tool.window(), [&] {
        // The bus is polled on until the picture is taken, so that the line shows as open.
        if (!feed)
            tool.window().findChild<QPushButton*>(QStringLiteral("cmdStopOnce"))->click();
        QApplication::processEvents();
        QTimer::singleShot(2 * 1000 + 100, &tool.window(), [&] { // a refresh of the record window or two
            const bool grew = tool.session().history().size() > 1;
            QWidget* record = tool.recordWindow().window();
            if (feed) {
                record->resize(1400, 860);
                if (auto* pages = record->findChild<QTabWidget*>(QStringLiteral("sideTabs")))
                    pages->setCurrentIndex(pages->count() - 1);
                QApplication::processEvents();
            }
            const bool saved = feed ? SaveSideBySide({record}, path)
                                    : SaveSideBySide({&tool.window(), record}, path);
            if (feed)
                feed->stop();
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
