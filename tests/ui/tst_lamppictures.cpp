// The three 16 × 16 lamp pictures, pixel by pixel, and the window's icon.
#include <QLabel>
#include <QtTest>

#include "ui/appicon.h"
#include "ui/lamppictures.h"
#include "ui/mainwindow.h"

using Lamp = controller::MainView::Lamp;
// Lets Lamp be a test data column: addColumn<Lamp> and QFETCH store and fetch the value through
// Qt's meta-type system.
Q_DECLARE_METATYPE(Lamp)

class TestLampPictures : public QObject {
    Q_OBJECT

private slots:
    void pictures_data() {
        QTest::addColumn<Lamp>("lamp");
        QTest::addColumn<QColor>("disc");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<QColor>("surround");
        // The surround here has alpha 0, so this picture is see-through outside its disc. The
        // other two rows have an opaque surround of 212, 208, 200.
        QTest::newRow("imgNotConnected")
            << Lamp::imgNotConnected << QColor(255, 0, 0) << QColor(0, 0, 0) << QColor(0, 0, 0, 0);
        QTest::newRow("ImgYellow") << Lamp::ImgYellow << QColor(250, 238, 2) << QColor(31, 30, 0)
                                   << QColor(212, 208, 200);
        QTest::newRow("imgConnected")
            << Lamp::imgConnected << QColor(40, 250, 2) << QColor(86, 162, 2) << QColor(212, 208, 200);
    }
    void pictures() {
        QFETCH(Lamp, lamp);
        QFETCH(QColor, disc);
        QFETCH(QColor, outline);
        QFETCH(QColor, surround);
        const QImage p = ui::LampPicture(lamp);
        // QCOMPARE leaves the function when it fails, so the pixel reads below can count on
        // columns and rows 0 to 15.
        QCOMPARE(p.size(), QSize(16, 16));
        auto at = [&p](int x, int y) { return p.pixelColor(x, y); };
        // Two fully transparent colours count as equal whatever their red, green and blue, as
        // nothing of these is seen. An opaque pixel never equals a transparent surround, since
        // rgba() includes the alpha.
        auto same = [](const QColor& a, const QColor& b) {
            return a.alpha() == 0 ? b.alpha() == 0 : a.rgba() == b.rgba();
        };

        // The disc's body, and the 2 × 2 highlight at columns 5-6 of rows 5-6, paler than the disc.
        for (const QPoint& inner :
             {QPoint(7, 7), QPoint(8, 8), QPoint(10, 10), QPoint(4, 8), QPoint(11, 4)}) {
            QCOMPARE(at(inner.x(), inner.y()), disc);
        }
        // The 4 × 4 block holds the highlight and the ring of 12 pixels around it, so a highlight
        // that is too large or shifted fails too.
        for (int y = 4; y <= 7; ++y) {
            for (int x = 4; x <= 7; ++x) {
                const bool highlight = x >= 5 && x <= 6 && y >= 5 && y <= 6;
                const QColor c = at(x, y);
                if (!highlight) {
                    QCOMPARE(c, disc);
                    continue;
                }
                QVERIFY(c != disc);
                // No channel may fall, but one may stay: the red disc already has red at 255.
                // Lightness is the mean of the largest and smallest channel, so for 255, 0, 0 it
                // grows only if both green and blue rise.
                QVERIFY(c.red() >= disc.red() && c.green() >= disc.green() && c.blue() >= disc.blue());
                QVERIFY(c.lightness() > disc.lightness());
                QCOMPARE(c.alpha(), 255);
            }
        }

        // 14 pixels across, in rows and columns 1 to 14: the edge rows and columns are surround.
        for (int i = 0; i < 16; ++i) {
            // As i runs from 0 to 15 the four points walk the top, bottom, left and right edges;
            // the corners are met twice.
            for (const QPoint& edge : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)}) {
                QVERIFY2(same(at(edge.x(), edge.y()), surround),
                         qPrintable(QString("%1,%2").arg(edge.x()).arg(edge.y())));
            }
        }
        for (const QPoint& reach : {QPoint(1, 7), QPoint(14, 8), QPoint(7, 1), QPoint(8, 14)}) {
            QCOMPARE(at(reach.x(), reach.y()), outline);
        }
        // The corners of the 14 × 14 square are surround, so the shape is round and not a filled
        // square.
        QVERIFY(same(at(1, 1), surround));
        QVERIFY(same(at(14, 14), surround));

        // A closed one-pixel outline: every disc pixel next to the surround is outline, every outline
        // pixel touches the surround, and the pixel inside an outline pixel is the disc again.
        int outlinePixels = 0;
        // Staying within 1 to 14 keeps the neighbours at x ± 1 and y ± 1 inside the picture.
        for (int y = 1; y < 15; ++y) {
            for (int x = 1; x < 15; ++x) {
                const QColor c = at(x, y);
                if (same(c, surround)) {
                    continue;
                }
                const bool touchesSurround = same(at(x - 1, y), surround) || same(at(x + 1, y), surround) ||
                                             same(at(x, y - 1), surround) || same(at(x, y + 1), surround);
                if (touchesSurround) {
                    QVERIFY2(c == outline, qPrintable(QString("%1,%2").arg(x).arg(y)));
                }
                if (c == outline) {
                    ++outlinePixels;
                    // Where the ring steps from one row to the next, an outline pixel may meet the
                    // surround only at a corner, so the diagonal neighbours count here, though
                    // they do not oblige a pixel to be outline above.
                    QVERIFY2(touchesSurround || same(at(x - 1, y - 1), surround) ||
                                 same(at(x + 1, y - 1), surround) || same(at(x - 1, y + 1), surround) ||
                                 same(at(x + 1, y + 1), surround),
                             qPrintable(QString("outline pixel %1,%2 is inside the disc").arg(x).arg(y)));
                }
            }
        }
        QVERIFY(outlinePixels >= 36); // a ring around a disc 14 across, not a few dots
        QCOMPARE(at(7, 2), disc);
        QCOMPARE(at(2, 8), disc);
    }

    // The window shows these pictures, scaled to the images' sizes.
    void windowShowsThePictures_data() {
        // The row names are also the object names of the window's labels: the test finds its label
        // by the current row's tag.
        QTest::addColumn<Lamp>("lamp");
        QTest::newRow("imgNotConnected") << Lamp::imgNotConnected;
        QTest::newRow("ImgYellow") << Lamp::ImgYellow;
        QTest::newRow("imgConnected") << Lamp::imgConnected;
    }
    void windowShowsThePictures() {
        QFETCH(Lamp, lamp);
        ui::MainWindow window;
        auto* image = window.findChild<QLabel*>(QTest::currentDataTag());
        QVERIFY(image);
        QVERIFY(image->hasScaledContents());
        // pixmap() is the unscaled picture, so it can be compared pixel by pixel even where the
        // label has another size. Both sides are brought to one format because QImage's comparison
        // should see the pixels and not how they are stored.
        QCOMPARE(image->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                 ui::LampPicture(lamp).convertToFormat(QImage::Format_ARGB32));
    }

    void icon() {
        const QImage icon = ui::AppIconImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.format(), QImage::Format_Indexed8);
        // An 8-bit indexed image can address at most 256 colours; pixelColor() below looks the
        // pixel's index up in that table.
        QVERIFY(icon.colorCount() > 4 && icon.colorCount() <= 256);
        QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);     // transparent corner
        QCOMPARE(icon.pixelColor(16, 16).alpha(), 255); // opaque body
    }
};

// Supplies a main() that creates the application object, which pixmaps and widgets need, and runs
// the private slots, each with the rows of its _data partner. The moc file is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLampPictures)
#include "tst_lamppictures.moc"
