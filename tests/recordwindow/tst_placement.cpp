// Where the record window opens beside the main window, on screens of the sizes engineers use.
#include <QTest>

#include "recordwindow/placement.h"

using recordwindow::PlaceBeside;

// Checks the rectangle chosen for the record window against screen layouts given as plain numbers.
// A data row gives the usable screen area, the main window, the wanted and the smallest size, and
// whether a place without overlap exists. The one test then checks the rules on the result: inside
// the screen, not below the minimum, and either clear of the main window or covering just part of
// it.
class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void place_data() {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<bool>("beside"); // it can open without covering the main window
        const QSize record(1042, 790);
        const QSize narrow(620, 500);
        const QRect hd(0, 0, 1920, 1080 - 40); // a task bar below
        const QRect laptop(0, 0, 1600, 1000);
        // 656 pixels are free on the left and 655 on the right: less than the wanted 1042 but more
        // than the minimum 620, so the window has to shrink to fit.
        QTest::newRow("1920x1080, main centred") << hd << QRect(656, 320, 609, 402) << record << narrow << true;
        QTest::newRow("1920x1080, main at the top") << hd << QRect(656, 0, 609, 402) << record << narrow << true;
        QTest::newRow("1920x1080, main at the left") << hd << QRect(0, 300, 609, 402) << record << narrow << true;
        QTest::newRow("1920x1080, main at the right")
            << hd << QRect(1311, 300, 609, 402) << record << narrow << true;
        // 488 pixels on either side: too narrow, unless the window may be that narrow.
        QTest::newRow("1600x1000, main centred") << laptop << QRect(495, 299, 609, 402) << record << narrow << false;
        QTest::newRow("1600x1000, main centred, narrow window")
            << laptop << QRect(495, 299, 609, 402) << record << QSize(480, 500) << true;
        // The sides are too narrow here too, but 598 pixels are free below the main window, enough
        // for the minimum height of 500.
        QTest::newRow("1600x1000, main at the top") << laptop << QRect(495, 0, 609, 402) << record << narrow << true;
        QTest::newRow("3840x2160") << QRect(0, 0, 3840, 2160) << QRect(1615, 879, 609, 402) << record << narrow
                                   << true;
        // The area starts at x = 1920, which catches a placement worked out from the origin.
        QTest::newRow("second screen") << QRect(1920, 0, 1600, 1000) << QRect(1920, 299, 609, 402) << record
                                       << narrow << true;
        // About 207 pixels are free at the sides and 183 above and below, so neither 700 by 450
        // fits.
        QTest::newRow("1024x768, no room beside")
            << QRect(0, 0, 1024, 768) << QRect(207, 183, 609, 402) << record << QSize(700, 450) << false;
    }
    void place() {
        QFETCH(QRect, room);
        QFETCH(QRect, main);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(bool, beside);
        const QRect placed = PlaceBeside(main, size, minimum, room);
        QVERIFY2(room.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(placed.x())
                                                       .arg(placed.y())
                                                       .arg(placed.width())
                                                       .arg(placed.height())));
        // On a screen smaller than the minimum, staying inside the screen comes first.
        QVERIFY(placed.width() >= std::min(minimum.width(), room.width()));
        QVERIFY(placed.height() >= std::min(minimum.height(), room.height()));
        if (beside) {
            QVERIFY(!placed.intersects(main));
        } else {
            // It covers less of the main window than opening over its middle would.
            const QRect common = placed.intersected(main);
            QVERIFY(qint64(common.width()) * common.height() < qint64(main.width()) * main.height());
        }
    }
};

// Plain rectangle arithmetic needs no application object or display.
QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
