// What the window paints and when: the lamps and values of a poll and its reply, text boxes that paint their
// whole rectangle as a plain box over the frame would show, and the multi-line boxes' text replaced in place,
// an emptying waiting for the paint.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "controller/frmmain.h"
#include "tests/support/fakeserialport.h"
#include "ui/mainwindow.h"
#include "ui/multilinebox.h"

namespace {
// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

void ShowAndSettle(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50); // the first paints
}
} // namespace

class TestPainting : public QObject {
    Q_OBJECT

private slots:
    // A poll shows the yellow lamp until its reply, which paints the green lamp and the values once.
    void pollAndReply_data() {
        QTest::addColumn<bool>("answered");
        QTest::newRow("reply at once") << true;
        QTest::newRow("no reply") << false;
    }
    void pollAndReply() {
        QFETCH(bool, answered);
        serial::FakeSerialPort port;
        ui::MainWindow window;
        controller::frmMain controller(window, port);
        window.setMessageHandler([](const controller::MainView::Message&) {});
        window.load(controller);
        ShowAndSettle(window);
        PaintCount yellow(window.findChild<QWidget*>(QStringLiteral("ImgYellow")));
        PaintCount green(window.findChild<QWidget*>(QStringLiteral("imgConnected")));
        PaintCount values(window.findChild<QWidget*>(QStringLiteral("txtValue(0)")));

        window.findChild<QPushButton*>(QStringLiteral("comDoOnce"))->click();
        QCoreApplication::sendPostedEvents(); // the turn of the event loop before the reply
        if (!answered) {
            QTRY_COMPARE_WITH_TIMEOUT(yellow.paints, 1, 5000);
            return;
        }
        port.deliver(QByteArray::fromHex("010304007B01C8AAAA"));
        QTRY_COMPARE_WITH_TIMEOUT(green.paints, 1, 5000);
        QTest::qWait(50);
        QCOMPARE(green.paints, 1);
        QCOMPARE(values.paints, 1);
    }

    // Each text box, opaque, paints exactly what a plain line edit over its frame shows.
    void textBoxesPaintAsPlainOnes() {
        ui::MainWindow window;
        ShowAndSettle(window);
        QList<QLineEdit*> boxes;
        for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
            if (box->testAttribute(Qt::WA_OpaquePaintEvent)) {
                boxes << box; // not a combo box's editor
            }
        }
        QVERIFY(boxes.size() >= 8);
        QList<QRect> places;
        QList<QImage> opaque;
        const QImage before = window.grab().toImage();
        for (QLineEdit* box : boxes) {
            places << QRect(box->mapTo(&window, QPoint(0, 0)), box->size());
            opaque << before.copy(places.last());
        }
        QWidget* focused = window.focusWidget();
        for (QLineEdit* box : boxes) {
            auto* plain = new QLineEdit(box->text(), box->parentWidget());
            plain->setGeometry(box->geometry());
            plain->setAlignment(box->alignment());
            plain->setFont(box->font());
            plain->setPalette(box->palette());
            plain->stackUnder(box);
            plain->show();
            if (box == focused) {
                plain->setFocus();
            }
            box->hide();
        }
        const QImage after = window.grab().toImage();
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY2(after.copy(places[i]) == opaque[i], qPrintable(boxes[i]->objectName()));
        }
    }

    // The boxes the program writes into show exactly the text last written, laid out anew, and keep
    // no undo steps of those writes: over a day of polling they would grow without end.
    void multiLineBoxReplacesItsText_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("filled") << QString() << QString(" 01 03 04 00 7B 01 C8 FA 33");
        QTest::newRow("emptied") << QString(" 01 03 04 00 7B 01 C8 FA 33") << QString();
        QTest::newRow("longer, wrapped")
            << QString(" 01") << QString(" 01 03 04 00 7B 01 C8 FA 33").repeated(4);
        QTest::newRow("same length") << QString(" 01 03") << QString(" 01 04");
        QTest::newRow("two lines to one") << QString("a\nb") << QString("c");
    }
    void multiLineBoxReplacesItsText() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QWidget window;
        ui::MultiLineBox box(QString(), &window);
        box.setGeometry(8, 8, 145, 65);
        ShowAndSettle(window);
        box.replaceText(before);
        box.replaceText(after);
        QCoreApplication::processEvents();
        QCOMPARE(box.toPlainText(), after);
        QCOMPARE(box.document()->blockCount(), after.count(QLatin1Char('\n')) + 1);
        QVERIFY(!box.document()->isUndoAvailable());
        // The layout follows the new text: every line lies within the box.
        const QTextLayout* layout = box.document()->firstBlock().layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            QVERIFY(layout->lineAt(i).naturalTextWidth() <= box.viewport()->width());
        }
        if (after.size() > 60) {
            QVERIFY(layout->lineCount() > 1);
        }
    }

    // A box emptied after a flood's worth of text starts afresh: its next text looks exactly as in a
    // box that never held the flood.
    void multiLineBoxAfterAFlood() {
        QWidget window;
        ui::MultiLineBox flooded(QString(), &window);
        ui::MultiLineBox fresh(QString(), &window);
        flooded.setGeometry(8, 8, 145, 65);
        fresh.setGeometry(8, 80, 145, 65);
        for (ui::MultiLineBox* box : {&flooded, &fresh}) {
            box->setFocusPolicy(Qt::NoFocus); // no text cursor in either picture
        }
        ShowAndSettle(window);
        const QString garbage = QStringLiteral(" 5A").repeated(4096);
        for (int i = 0; i < 8; ++i) {
            flooded.replaceText(garbage + QString::number(i));
        }
        flooded.replaceText(QString());
        QTRY_COMPARE_WITH_TIMEOUT(flooded.toPlainText(), QString(), 5000);
        const QString reply = QStringLiteral(" 01 03 04 00 7B 01 C8 FA 33").repeated(3);
        flooded.replaceText(reply);
        fresh.replaceText(reply);
        QCoreApplication::processEvents();
        QCOMPARE(flooded.toPlainText(), reply);
        QCOMPARE(flooded.document()->documentMargin(), fresh.document()->documentMargin());
        QCOMPARE(flooded.document()->defaultFont(), fresh.document()->defaultFont());
        QVERIFY(!flooded.document()->isUndoAvailable());
        QCOMPARE(flooded.grab().toImage(), fresh.grab().toImage());
    }

    // Emptying a shown box waits for its next paint: a text that comes first replaces the old one in
    // a single edit, and what the program reads, a paint, a key or a click all find the box empty.
    void emptyingWaitsForThePaint_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("refilled before the paint") << QString("refilled");
        QTest::newRow("painted") << QString("paint");
        QTest::newRow("typed into") << QString("key");
        QTest::newRow("clicked") << QString("click");
    }
    void emptyingWaitsForThePaint() {
        QFETCH(QString, then);
        QWidget window;
        ui::MultiLineBox box(QString(), &window);
        box.setGeometry(8, 8, 145, 65);
        ShowAndSettle(window);
        box.replaceText(QStringLiteral(" 01 03 04"));
        int edits = 0;
        connect(box.document(), &QTextDocument::contentsChanged, this, [&edits] { ++edits; });

        box.replaceText(QString());
        QCOMPARE(box.text(), QString());
        if (then == "refilled") {
            box.replaceText(QStringLiteral(" 01 03 05"));
            QCOMPARE(box.toPlainText(), QString(" 01 03 05"));
            QCOMPARE(edits, 1);
            QTest::qWait(50);
            QCOMPARE(box.toPlainText(), QString(" 01 03 05"));
        } else if (then == "paint") {
            QTRY_COMPARE_WITH_TIMEOUT(box.toPlainText(), QString(), 5000);
            QCOMPARE(edits, 1);
        } else if (then == "key") {
            box.setFocus();
            QTest::keyClick(&box, Qt::Key_A);
            QCOMPARE(box.toPlainText(), QString("a"));
        } else {
            QTest::mouseClick(box.viewport(), Qt::LeftButton);
            QCOMPARE(box.toPlainText(), QString());
        }
    }
};

QTEST_MAIN(TestPainting)
#include "tst_painting.moc"
