// The window bound to the controller over the scriptable serial component: what the operator sees
// after start-up, which event runs which operation, the lamp after each operation, Timer2, the
// drop-down lists, the port tooltips and the message boxes.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "controller/frmmain.h"
#include "tests/support/eventloop.h"
#include "tests/support/fakeserialport.h"
#include "ui/mainwindow.h"

using controller::MainView;
using Lamp = MainView::Lamp;
using Field = MainView::Field;

namespace {
// Wires a real main window and controller to a fake serial port, then checks what an action leaves
// behind in the widgets, the port's log and the list of captured messages. A test gets a fresh
// Bound from init(), whose constructor has already loaded the controller, so start-up entries are
// in the log when the test body begins. Tests that click or type call show() first, because focus
// and key input need an active window, and clear the log just before the action they judge.
// Several data-driven tests read the widget's object name from the row's tag, up to the first
// comma. messageBoxes() leaves Bound's window aside and builds its own, since it needs one without
// a message handler.
struct Bound {
    serial::FakeSerialPort port;
    ui::MainWindow window;
    // Declared after window and port because its initializer uses both. Members are destroyed in
    // reverse order, so the controller goes before the window and the port.
    controller::frmMain controller{window, port};
    QList<MainView::Message> messages;

    Bound() {
        // Installed before load(), so that a message raised during start-up lands in the list. A
        // modal box at that point would block the test.
        window.setMessageHandler([this](const MainView::Message& m) { messages << m; });
        window.load(controller);
    }
    // Gives null when no child has both this type and this name. text() relies on that to try one
    // type after another; the other callers use the result unchecked, so their names must exist.
    template <typename T = QWidget> T* get(const QString& name) { return window.findChild<T*>(name); }
    QString text(const QString& name) {
        if (auto* edit = get<QLineEdit>(name)) {
            return edit->text();
        }
        if (auto* box = get<QPlainTextEdit>(name)) {
            return box->toPlainText();
        }
        if (auto* label = get<QLabel>(name)) {
            return label->text();
        }
        // The last type tried, so a name that is no line edit, plain text edit or label has to be
        // a combo box.
        return get<QComboBox>(name)->currentText();
    }
    QString frontLamp() {
        QWidget* picture = get("Picture2");
        // The lamps share one spot, and childAt() returns the topmost child there that is not
        // hidden. At 15 twips to the pixel 360 twips are 24 pixels; 7 more across and 8 down land
        // inside the lamp. Some child must lie there, as childAt() returns null otherwise.
        return picture->childAt(24 + 7, 8)->objectName(); // the lamp's spot, 360 twips in
    }
    // Keeps just the frames sent, dropping settings, opening and closing of the port from the log.
    QStringList outputs() const { return port.log().filter(QRegularExpression("^Output=")); }
    void show() {
        window.show();
        window.activateWindow();
        // A failed check here returns from show() alone: the test is marked as failed, but its
        // body runs on.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    void click(const QString& button) { QTest::mouseClick(get<QPushButton>(button), Qt::LeftButton); }
};
} // namespace

class TestBindings : public QObject {
    Q_OBJECT
    std::unique_ptr<Bound> b;

private slots:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // sees a lamp, log or setting left by another.
    void init() { b = std::make_unique<Bound>(); }
    void cleanup() { b.reset(); }

    // Start-up has run when load() returns, before the window is shown.
    void firstLook() {
        QVERIFY(!b->window.isVisible());
        QCOMPARE(b->text("Combo1"), QString("COM1"));
        QCOMPARE(b->text("Combo2"), QString("9600"));
        QCOMPARE(b->text("txtStationID"), QString("1"));
        QCOMPARE(b->text("txtFunID"), QString("3"));
        QCOMPARE(b->text("txtStartID"), QString("0"));
        QCOMPARE(b->text("txtDataLength"), QString("2"));
        QCOMPARE(b->text("txtTimerSet"), QString("1000"));
        QCOMPARE(b->text("txtValue(0)"), QString("0"));
        QCOMPARE(b->text("txtValue(1)"), QString("0"));
        QCOMPARE(b->text("lblCounter"), QString("0"));
        QCOMPARE(b->text("lblErrCounter"), QString("0"));
        QCOMPARE(b->text("txtCommand"), QString());
        QCOMPARE(b->text("txtState"), QString());
        QCOMPARE(b->frontLamp(), QString("imgNotConnected")); // the port is open, the lamp still red
        QVERIFY(b->port.isOpen());
        QCOMPARE(b->port.commPortValue(), 1);
        // The box's text can be typed over, so text alone does not prove a choice; the index shows
        // that an entry of the list is selected.
        QCOMPARE(b->get<QComboBox>("Combo1")->currentIndex(), 0);
        auto* bauds = b->get<QComboBox>("Combo2");
        QCOMPARE(bauds->count(), 4);
        QCOMPARE(bauds->itemText(0), QString("2400"));
        QCOMPARE(bauds->itemText(3), QString("19200"));
        QCOMPARE(bauds->currentIndex(), 2);
        QVERIFY(b->messages.isEmpty());
        QVERIFY(!b->get<QTimer>("Timer2")->isActive());
    }

    // A click of each button runs its operation; the lamp it leaves in front.
    void buttons_data() {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<bool>("portAvailable");
        QTest::addColumn<QString>("expectedEntry"); // a port operation the click must have made
        QTest::addColumn<QString>("expectedLamp");
        QTest::addColumn<QString>("expectedMessage");

        // The frame follows the start-up fields: station 01, function 03, start 00 00, length 00
        // 02, then the Modbus checksum, low byte first.
        QTest::newRow("comDoOnce, open") << true << true << "Output=01 03 00 00 00 02 C4 0B"
                                         << "ImgYellow" << QString();
        QTest::newRow("comDoOnce, closed")
            << false << true << "PortOpen?"
            << "imgNotConnected" << QStringLiteral("打开串口出错，请确定串口是否已被占用");
        // This frame does not follow the fields: it goes to address FA where txtStationID holds 1,
        // and asks for one register where txtDataLength holds 2.
        QTest::newRow("cmdReadAdd, open") << true << true << "Output=FA 03 00 00 00 01 91 81"
                                          << "imgConnected" << QString();
        // On a closed port the click still sets RThreshold, which proves that the operation ran,
        // while buttons() checks that no frame went out.
        QTest::newRow("cmdReadAdd, closed") << false << true << "RThreshold=6"
                                            << "imgNotConnected" << QString();
        // The value 00 02 near the end is the "2" that buttons() writes into txtSetID1 before the
        // click.
        QTest::newRow("cmdChangeID, open") << true << true << "Output=01 06 0B 00 00 02 0A 2F"
                                           << "imgConnected" << QString();
        QTest::newRow("cmdChangeID, closed") << false << true << "RThreshold=6"
                                             << "imgNotConnected" << QString();
        QTest::newRow("cmdCom, open") << true << true << "PortOpen=true"
                                      << "imgConnected" << QString();
        QTest::newRow("cmdCom, closed") << false << true << "PortOpen=true"
                                        << "imgConnected" << QString();
        // The attempt to open is logged even though it fails, so the entry is the same as in the
        // rows that succeed; the lamp and the message tell them apart.
        QTest::newRow("cmdCom, busy") << false << false << "PortOpen=true"
                                      << "imgNotConnected" << QStringLiteral("串口已打开或被占用！");
        QTest::newRow("Command1, open") << true << true << "PortOpen=false"
                                        << "imgNotConnected" << QString();
    }
    void buttons() {
        QFETCH(bool, portOpen);
        QFETCH(bool, portAvailable);
        QFETCH(QString, expectedEntry);
        QFETCH(QString, expectedLamp);
        QFETCH(QString, expectedMessage);
        const QString button = QString(QTest::currentDataTag()).section(',', 0, 0);

        b->show();
        if (!portOpen) {
            // Start-up leaves the port open, so the "closed" rows close it with the window's own
            // button.
            b->click("Command1");
            QVERIFY(!b->port.isOpen());
        }
        // Set after start-up has opened port 1, so it bears on the click under test and not on the
        // opening in load().
        b->port.setUnavailable(1, !portAvailable);
        b->window.setText(Field::txtSetID1, "2");
        // Start from a lamp other than the expected one, so the click must have changed it.
        b->window.showLamp(expectedLamp == "imgConnected" ? Lamp::ImgYellow : Lamp::imgConnected);
        // Cleared last, so that the opening at start-up cannot pass for the PortOpen=true expected
        // of cmdCom.
        b->port.clearLog();

        b->click(button);

        // Matches one whole log entry; other operations may stand before or after it.
        QVERIFY2(b->port.log().contains(expectedEntry), qPrintable(b->port.log().join(" | ")));
        QCOMPARE(b->frontLamp(), expectedLamp);
        if (expectedMessage.isEmpty()) {
            QVERIFY(b->messages.isEmpty());
        } else {
            QCOMPARE(b->messages.size(), 1);
            QCOMPARE(b->messages.first().text, expectedMessage);
        }
        if (!portOpen || !portAvailable) {
            QVERIFY2(b->outputs().isEmpty(), qPrintable(b->outputs().join(" | ")));
        }
    }

    // A reply turns the lamp green and fills the fields.
    void replyShowsValues() {
        b->show();
        b->click("comDoOnce");
        QCOMPARE(b->frontLamp(), QString("ImgYellow"));
        // After station, function and the byte count 04 come two registers: 00 7B is 123, shown as
        // 12.3, and 01 C8 is 456, shown as 45.6.
        b->port.deliver(QByteArray::fromHex("010304007B01C8AAAA"));
        testsupport::RunQueued();
        QCOMPARE(b->frontLamp(), QString("imgConnected"));
        QCOMPARE(b->text("txtValue(0)"), QString("12.3"));
        QCOMPARE(b->text("txtValue(1)"), QString("45.6"));
        // Received bytes each have a space before them, sent bytes each have one after, hence the
        // leading space here and the trailing one in txtCommand.
        QCOMPARE(b->text("txtState"), QString(" 01 03 04 00 7B 01 C8 AA AA"));
        QCOMPARE(b->text("txtCommand"), QString("01 03 00 00 00 02 C4 0B "));
        QCOMPARE(b->text("lblCounter"), QString("1"));
        QCOMPARE(b->text("lblErrCounter"), QString("1"));
        QCOMPARE(b->get<QLineEdit>("txtValue(0)")->palette().color(QPalette::Text), QColor(Qt::black));
    }

    // "循环" starts Timer2, whose ticks poll; "停止" stops it.
    void cyclicReading() {
        b->show();
        b->window.setText(Field::txtTimerSet, "50");
        auto* timer = b->get<QTimer>("Timer2");
        b->port.clearLog();
        b->click("cmdOneM");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 50);
        // The click itself counts once, although nothing has been sent yet.
        QCOMPARE(b->text("lblCounter"), QString("1"));
        QVERIFY(b->outputs().isEmpty()); // the first tick comes one interval later
        // Two frames show that the timer repeats and does not fire just once. The long limit is
        // for slow machines; the wait ends as soon as the second frame is there.
        QTRY_VERIFY_WITH_TIMEOUT(b->outputs().size() >= 2, 10000);
        b->click("cmdStopOnce");
        QVERIFY(!timer->isActive());
    }

    // Timer2 ticks once per interval while enabled with an interval above 0.
    void timerSemantics() {
        auto* timer = b->get<QTimer>("Timer2");
        QVERIFY(!timer->isActive()); // enabled, interval 0
        b->window.setTimerInterval(100);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 100);
        b->window.setTimerInterval(0);
        QVERIFY(!timer->isActive());
        b->window.setTimerInterval(200);
        QVERIFY(timer->isActive());
        b->window.setTimerEnabled(false);
        QVERIFY(!timer->isActive());
        // An interval set while disabled does not start the timer but is kept: enabling it below
        // starts it with 300.
        b->window.setTimerInterval(300);
        QVERIFY(!timer->isActive());
        b->window.setTimerEnabled(true);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300);

        // A new interval restarts the count; enabling a running timer does not.
        b->window.setTimerInterval(60000);
        QTest::qWait(300);
        b->window.setTimerInterval(30000);
        const int afterRestart = timer->remainingTime();
        QVERIFY2(afterRestart > 29000, qPrintable(QString::number(afterRestart)));
        QTest::qWait(300);
        b->window.setTimerEnabled(true);
        const int afterEnabling = timer->remainingTime();
        // After the 300 ms wait about 29700 ms should remain. Had enabling restarted the count, it
        // would be back near 30000 and the difference would stay below 200.
        QVERIFY2(afterEnabling < afterRestart - 200, qPrintable(QString::number(afterEnabling)));
        b->window.setTimerEnabled(false);
    }

    // Typing into a box's text field runs nothing, not even when the text names an entry.
    void typingRunsNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("Combo1") << "COM2";
        QTest::newRow("Combo1, the start of an entry") << "COM"; // no completion to "COM1" either
        QTest::newRow("Combo2") << "19200";
    }
    void typingRunsNothing() {
        QFETCH(QString, typed);
        b->show();
        auto* box = b->get<QComboBox>(QString(QTest::currentDataTag()).section(',', 0, 0));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        // Typing then replaces the old text; without the selection "COM2" would be added to the
        // "COM1" already there.
        box->lineEdit()->selectAll();
        b->port.clearLog();
        QTest::keyClicks(box, typed);
        // On Return an editable QComboBox can select the entry that matches the text or insert the
        // text as a new one; neither may lead to a port operation here.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Tab); // leaving the field ends the edit too
        QVERIFY(!box->hasFocus());
        QCOMPARE(box->currentText(), typed);
        // Nor does the wheel over the box choose anything.
        QWheelEvent wheel(QPointF(10, 10), box->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // An angle of -120 is one notch down, which can move an ordinary combo box to its next
        // entry.
        QApplication::sendEvent(box, &wheel);
        QVERIFY2(b->port.log().isEmpty(), qPrintable(b->port.log().join(" | ")));
        // The controller's own values are checked as well, since a changed number or rate need not
        // show in the port's log.
        QCOMPARE(b->controller.CommNum, 1);
        QCOMPARE(b->controller.CommRate, 9600);
    }

    // Choosing an entry from the list runs the list's click.
    void choosingFromTheList_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("withKeyboard");
        QTest::addColumn<QString>("expectedEntry"); // empty: no port operation at all
        // List indexes start at 0 and port numbers at 1, so entry 2 is COM3.
        QTest::newRow("Combo1, drop-down") << 2 << false << "CommPort=3";
        QTest::newRow("Combo1, arrow key") << 1 << true << "CommPort=2";
        QTest::newRow("Combo2, drop-down") << 3 << false << "Settings=19200,N,8,1";
        // Entry 0 is the text already shown, so choosing it must leave the text as it was and the
        // port untouched.
        QTest::newRow("Combo3, drop-down") << 0 << false << QString();
        QTest::newRow("Combo5, drop-down") << 0 << false << QString();
    }
    void choosingFromTheList() {
        QFETCH(int, entry);
        QFETCH(bool, withKeyboard);
        QFETCH(QString, expectedEntry);
        b->show();
        auto* box = b->get<QComboBox>(QString(QTest::currentDataTag()).section(',', 0, 0));
        const QString before = box->currentText();
        b->port.clearLog();
        if (withKeyboard) {
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            // One press moves one entry on, from the start-up index 0 to 1, so a keyboard row has
            // to expect entry 1.
            QTest::keyClick(box, Qt::Key_Down);
        } else {
            box->showPopup();
            QAbstractItemView* list = box->view();
            QTRY_VERIFY(list->isVisible());
            const QModelIndex index = box->model()->index(entry, 0);
            // The entry may lie outside the visible part of a long list; its rectangle can be
            // clicked only once it is scrolled into view.
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            QTRY_VERIFY(!list->isVisible());
        }
        QCOMPARE(box->currentIndex(), entry);
        QCOMPARE(box->currentText(), box->itemText(entry));
        if (expectedEntry.isEmpty()) {
            QCOMPARE(box->currentText(), before);
            QVERIFY2(b->port.log().isEmpty(), qPrintable(b->port.log().join(" | ")));
        } else {
            QVERIFY2(b->port.log().contains(expectedEntry), qPrintable(b->port.log().join(" | ")));
        }
    }

    // Each port entry shows its device as tooltip, looked up afresh when the list drops down.
    void portTooltips() {
        QList<serial::PortDevice> devices = {{"/dev/ttyUSB0", "FT232R USB UART"}, {"/tmp/sim/com2", ""}};
        // Captures the list by reference, so the device appended below is found without setting
        // the lookup again.
        b->window.setPortDevices([&devices] { return devices; });
        auto* ports = b->get<QComboBox>("Combo1");
        auto tip = [ports](int i) { return ports->itemData(i, Qt::ToolTipRole).toString(); };
        b->show();
        ports->showPopup();
        QVERIFY(tip(0).contains("/dev/ttyUSB0"));
        QVERIFY(tip(0).contains("FT232R USB UART"));
        // With an empty description the tooltip is the bare path, hence the exact comparison.
        QCOMPARE(tip(1), QString("/tmp/sim/com2"));
        QCOMPARE(tip(2), QStringLiteral("无设备"));
        QCOMPARE(tip(24), QStringLiteral("无设备"));
        ports->hidePopup();

        devices.append(serial::PortDevice{"/dev/ttyACM0", "USB-RS485"}); // plugged in later
        ports->showPopup();
        // Devices fill the entries in list order, so the third one takes index 2, which had none
        // before.
        QVERIFY(tip(2).contains("/dev/ttyACM0"));
        ports->hidePopup();
    }

    // Without a handler, a message is a modal box with one OK button.
    void messageBoxes_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expectedTitle");
        QTest::newRow("plain") << QString() << false << QString()
                               << QStringLiteral("VT28C71-DS粉尘传感器PM2.5及PM1.0测试软件");
        QTest::newRow("warning with title and detail")
            << QStringLiteral("出错提示") << true << "Permission denied: add yourself to the dialout group"
            << QStringLiteral("出错提示");
    }
    void messageBoxes() {
        QFETCH(QString, title);
        QFETCH(bool, warning);
        QFETCH(QString, detail);
        QFETCH(QString, expectedTitle);
        // A window of its own, because the handler in Bound would take the message and no box
        // would appear.
        ui::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Holds copies of the box's properties, to be compared after showMessage() has returned. A
        // failed check inside the timer's lambda would leave only the lambda.
        struct Seen {
            QString title, text, detail;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            int buttons = 0;
            bool modal = false;
        } seen;
        bool closed = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The box may not be up yet at this tick; the next one looks again.
            if (!box) {
                return;
            }
            seen = {box->windowTitle(),         box->text(),   box->detailedText(), box->icon(),
                    int(box->buttons().size()), box->isModal()};
            const auto standard = box->standardButtons();
            // Replaces the plain count: 1 means that OK is the only standard button, -1 is
            // anything else. Detailed text adds a button of its own to the box, which the count
            // would include and standardButtons() does not.
            seen.buttons = standard == QMessageBox::Ok ? 1 : -1;
            box->button(QMessageBox::Ok)->click();
            closed = true;
            poll.stop();
        });
        // Started before showMessage(), which blocks until the box closes; the timer goes on
        // ticking in the box's own event loop and presses OK from there.
        poll.start(20);
        window.showMessage({QStringLiteral("请选择端口"), title,
                            warning ? MainView::Icon::Warning : MainView::Icon::None, detail});
        QVERIFY(closed); // showMessage returned only once the box was closed
        QCOMPARE(seen.title, expectedTitle);
        QCOMPARE(seen.text, QStringLiteral("请选择端口"));
        QCOMPARE(seen.icon, warning ? QMessageBox::Warning : QMessageBox::NoIcon);
        QCOMPARE(seen.detail, detail);
        QCOMPARE(seen.buttons, 1);
        QVERIFY(seen.modal);
    }
};

QTEST_MAIN(TestBindings)
#include "tst_bindings.moc"
