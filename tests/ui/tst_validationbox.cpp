// Cyclic reading at 50 ms through the real window while a field fails its validation: the box
// comes once, not on every tick, so the operator keeps control of the window. The box handler
// closes each box at once, as an operator pressing OK as fast as possible would.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "controller/frmmain.h"
#include "tests/support/fakeserialport.h"
#include "ui/mainwindow.h"

using controller::MainView;

namespace {
// Generous: on a loaded machine ticks may come much later than every 50 ms.
constexpr int TickTimeoutMs = 30000;
constexpr int TicksWatched = 10;
} // namespace

class TestValidationBox : public QObject {
    Q_OBJECT
private slots:
    void boxComesOncePerFailure() {
        serial::FakeSerialPort port;
        ui::MainWindow window;
        controller::frmMain controller(window, port);
        QStringList boxes;
        window.setMessageHandler([&boxes](const MainView::Message& m) { boxes << m.text; });
        window.load(controller);
        window.show();

        auto* timer = window.findChild<QTimer*>("Timer2");
        auto* station = window.findChild<QLineEdit*>("txtStationID");
        QVERIFY(timer && station);
        int ticks = 0;
        connect(timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        const auto waitTicks = [&](int count) {
            const int until = ticks + count;
            QTRY_VERIFY_WITH_TIMEOUT(ticks >= until, TickTimeoutMs);
        };

        window.findChild<QLineEdit*>("txtTimerSet")->setText("50");
        QTest::mouseClick(window.findChild<QPushButton*>("cmdOneM"), Qt::LeftButton);
        waitTicks(2);
        QVERIFY(!port.written().isEmpty());

        station->clear();
        waitTicks(TicksWatched);
        const QString message = QString::fromUtf8("你输入的设备地址格式有误!");
        QCOMPARE(boxes, QStringList({message}));
        const qsizetype sent = port.written().size();
        waitTicks(2);
        QCOMPARE(port.written().size(), sent);

        // A tick that passes again ends the silence: the next failure shows its box once more.
        station->setText("1");
        QTRY_VERIFY_WITH_TIMEOUT(port.written().size() > sent, TickTimeoutMs);
        station->clear();
        waitTicks(TicksWatched);
        QCOMPARE(boxes, QStringList({message, message}));

        // The stop button is reached and works.
        QTest::mouseClick(window.findChild<QPushButton*>("cmdStopOnce"), Qt::LeftButton);
        QVERIFY(!timer->isActive());
    }
};

QTEST_MAIN(TestValidationBox)
#include "tst_validationbox.moc"
