// render-icon as the build runs it: a PNG of each asked size that shows the window's icon filling
// its square, and an SVG that draws the same picture.

#include <QtTest>

#include <QPainter>
#include <QSvgRenderer>

#include "ui/appicon.h"

namespace {

// Mean difference per channel (0 to 255) of two pictures of one size, alpha included.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * left.width() * left.height());
}

} // namespace

class TestRenderIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsEachSize_data();
    void drawsEachSize();
    void refusesBadSizes_data();
    void refusesBadSizes();

private:
    QTemporaryDir m_dir;
};

void TestRenderIcon::initTestCase() {
    QVERIFY(m_dir.isValid());
    QProcess tool;
    tool.start(QStringLiteral(RENDER_ICON), {m_dir.path(), QStringLiteral("icon"), QStringLiteral("16"),
                                             QStringLiteral("32"), QStringLiteral("256")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
}

void TestRenderIcon::drawsEachSize_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 256}) {
        QTest::addRow("%d", size) << size;
    }
}

void TestRenderIcon::drawsEachSize() {
    QFETCH(int, size);
    const QImage png(m_dir.filePath(QStringLiteral("%1x%1/icon.png").arg(size)));
    QCOMPARE(png.size(), QSize(size, size));

    // The housing spans the square: opaque in the middle of each edge's inner band, clear in the
    // corners that its rounding leaves out.
    QCOMPARE(qAlpha(png.pixel(size / 2, size / 2)), 255);
    QCOMPARE(qAlpha(png.pixel(size / 2, size * 5 / 32)), 255);
    QCOMPARE(qAlpha(png.pixel(size / 2, size * 27 / 32)), 255);
    QCOMPARE(qAlpha(png.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(png.pixel(size - 1, size - 1)), 0);

    // The window's own 32-pixel picture, scaled, and the SVG drawn at this size look alike.
    const QImage window =
        ui::AppIconImage().scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(MeanDifference(png, window) < 12, qPrintable(QString::number(MeanDifference(png, window))));
    QSvgRenderer svg(m_dir.filePath(QStringLiteral("scalable/icon.svg")));
    QVERIFY(svg.isValid());
    QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        svg.render(&p);
    }
    QVERIFY2(MeanDifference(png, drawn) < 4, qPrintable(QString::number(MeanDifference(png, drawn))));
}

void TestRenderIcon::refusesBadSizes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no size") << QStringList{"icon"};
    QTest::newRow("size 0") << QStringList{"icon", "0"};
    QTest::newRow("not a number") << QStringList{"icon", "big"};
}

void TestRenderIcon::refusesBadSizes() {
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QProcess tool;
    tool.start(QStringLiteral(RENDER_ICON), QStringList{dir.path()} + arguments);
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY(!tool.readAllStandardError().isEmpty());
}

QTEST_MAIN(TestRenderIcon)
#include "tst_rendericon.moc"
