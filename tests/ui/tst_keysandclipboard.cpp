// The keyboard and the clipboard as an operator uses them: a pasted line break does not end up in a
// single-line box, and Return or the keypad's Enter press the focused button as Space does.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "ui/mainwindow.h"

class TestKeysAndClipboard : public QObject {
    Q_OBJECT

    std::unique_ptr<ui::MainWindow> window;

    void showFocused(QWidget* control) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
    }

private slots:
    void init() { window = std::make_unique<ui::MainWindow>(); }
    void cleanup() { window.reset(); }

    void pasteKeepsOneLine_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("after");

        const char* fields[] = {"txtStationID", "txtFunID",    "txtStartID", "txtDataLength",
                                "txtTimerSet",  "txtSetID(0)", "txtSetID(1)"};
        for (const char* field : fields) {
            // A copied cell ends in a line break: the whole field replaced by it keeps the number.
            QTest::addRow("%s LF", field) << field << "" << 0 << "1\n"
                                          << "1";
            QTest::addRow("%s CR LF", field) << field << "" << 0 << "1\r\n"
                                             << "1";
            // Several lines: the first one goes in where the cursor stands, the text around stays.
            QTest::addRow("%s lines into a text", field) << field << "12" << 1 << "50\r\n60\r\n"
                                                         << "1502";
            QTest::addRow("%s a break first", field) << field << "12" << 2 << "\n7"
                                                     << "12";
            QTest::addRow("%s no break", field) << field << "" << 0 << "500"
                                                << "500";
        }
    }
    void pasteKeepsOneLine() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, clipboard);
        QFETCH(QString, after);
        auto* box = window->findChild<QLineEdit*>(field);
        QVERIFY(box);
        showFocused(box);
        box->setText(before);
        box->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(clipboard);

        QTest::keySequence(box, QKeySequence::Paste);

        QCOMPARE(box->text(), after);
    }

    // A text written into a box from code keeps its first line too.
    void setTextKeepsOneLine() {
        auto* box = window->findChild<QLineEdit*>(QStringLiteral("txtDataLength"));
        box->setText(QStringLiteral("2\n3"));
        QCOMPARE(box->text(), QStringLiteral("2"));
    }

    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("button");
        const ui::MainWindow shown;
        for (const QPushButton* button : shown.findChildren<QPushButton*>()) {
            QTest::newRow(qPrintable(button->objectName())) << button->objectName();
        }
    }
    void enterPressesTheFocusedButton() {
        QFETCH(QString, button);
        auto* pushButton = window->findChild<QPushButton*>(button);
        showFocused(pushButton);
        QSignalSpy clicks(pushButton, &QPushButton::clicked);

        QTest::keyClick(pushButton, Qt::Key_Return);
        QCOMPARE(clicks.count(), 1);
        QTest::keyClick(pushButton, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks.count(), 2);

        // Held down, the key repeats; like Space, the button is clicked once, when it is let go.
        QTest::keyPress(pushButton, Qt::Key_Return);
        QVERIFY(pushButton->isDown());
        for (int i = 0; i < 3; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(pushButton, &repeat);
        }
        QCOMPARE(clicks.count(), 2);
        QTest::keyRelease(pushButton, Qt::Key_Return);
        QCOMPARE(clicks.count(), 3);
        QVERIFY(!pushButton->isDown());
    }
};

QTEST_MAIN(TestKeysAndClipboard)
#include "tst_keysandclipboard.moc"
