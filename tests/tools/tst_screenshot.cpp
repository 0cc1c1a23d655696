// The screenshot maker run as scripts/screenshot runs it: against the simulated module it writes a
// picture of the whole window; without a module it says so and fails instead of writing a picture of
// an empty window.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/simprocess.h"
#include "ui/mainwindow.h"

using testsupport::FixedValues;
using testsupport::SimProcess;

namespace {
constexpr int Patience = 30000; // ms; the program gives up on a reply after 5 s, CI machines are busy

QString ScreenshotProgram() {
    return qEnvironmentVariable("VT28C71_BINARY_DIR") + QStringLiteral("/tools/vt28c71-screenshot");
}
} // namespace

class TestScreenshot : public QObject {
    Q_OBJECT
private slots:
    void picturesTheWindowAfterAReply() {
        SimProcess sim;
        QVERIFY2(sim.start(FixedValues), qPrintable(sim.error()));
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("shot.png"));
        QProcess shot;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VT28C71_PORTS"), sim.portPath());
        shot.setProcessEnvironment(env);
        shot.start(ScreenshotProgram(), {picture});
        QVERIFY(shot.waitForFinished(Patience));
        QCOMPARE(shot.exitCode(), 0);

        const QImage image(picture);
        ui::MainWindow window; // the size the window gives itself, fonts and all
        QCOMPARE(image.size(), window.size());
    }

    void failsWithoutAReply() {
        QTemporaryDir dir;
        QProcess shot;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VT28C71_PORTS"), dir.filePath(QStringLiteral("no-such-port")));
        shot.setProcessEnvironment(env);
        shot.start(ScreenshotProgram(), {dir.filePath(QStringLiteral("shot.png"))});
        QVERIFY(shot.waitForFinished(Patience));
        QCOMPARE(shot.exitCode(), 1);
        QVERIFY(shot.readAllStandardError().contains("no reply"));
    }
};

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
