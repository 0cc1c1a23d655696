// The station's window during a batch, for the documentation (scripts/station-shot): eight slots on
// the port given, their serial numbers, the plan and the batch's median as reference; once every
// verdict is in, one slot is tested again and the window is drawn while that runs.
//   vt28c71-station-screenshot PORT PLAN STATION_DIR OUTPUT.png
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "station/slotspage.h"
#include "station/stationwindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: vt28c71-station-screenshot PORT PLAN STATION_DIR OUTPUT.png\n");
        return 2;
    }
    const QString port = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[4]);
    station::StationWindow window(QString::fromLocal8Bit(argv[3]));
    window.resize(1280, 560);
    window.show();
    station::SlotsPage* page = window.batchSlots();
    page->setAddresses(port, {1, 2, 3, 4, 5, 6, 7, 8});
    window.findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentWidget(page);
    page->findChild<QLineEdit*>(QStringLiteral("planFile"))->setText(QString::fromLocal8Bit(argv[2]));
    page->findChild<QComboBox*>(QStringLiteral("reference"))->setCurrentIndex(1);
    for (int slot = 0; slot < 8; ++slot) {
        page->serialField(slot)->setText(QStringLiteral("VT2612-%1").arg(301 + slot, 4, 10, QLatin1Char('0')));
    }
    int batches = 0;
    QObject::connect(page, &station::SlotsPage::batchDone, &app, [&] {
        if (++batches == 1) {
            page->retest(4);
            QTimer::singleShot(9000, &app, [&] {
                if (!window.grab().save(output)) {
                    std::fprintf(stderr, "vt28c71-station-screenshot: cannot write %s\n", argv[4]);
                    app.exit(1);
                    return;
                }
                page->stop();
            });
        } else {
            app.quit();
        }
    });
    QTimer::singleShot(500, page, &station::SlotsPage::start);
    return QApplication::exec();
}
