// The window as it is created, before start-up: every control's place, size, kind and text, the
// looks that differ from the defaults, the stacking, the lines, the tab order and the window itself.
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include "ui/mainwindow.h"

namespace {

// 15 twips per pixel at 96 dpi; the offscreen platform reports 96 dpi.
int Px(int twips) {
    // Rounds to the nearest pixel and does not cut off: 612 twips are 40.8 pixels and give 41,
    // 5565 give exactly 371.
    return qRound(twips / 15.0);
}
// Each of the four numbers is rounded by itself, the width and height rather than the right and
// bottom edges. For Label3, 360, 240, 1092, 252 becomes 24, 16, 73, 17.
QRect PxRect(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

// The background that the pixel tests compare with exactly: in the caption test, a pixel of any
// other colour counts as ink.
const QColor Grey(224, 224, 224);

// The object names in the order the Tab key visits them. The first has the focus when the window
// opens, and after the last the focus returns to the first.
QStringList TabOrderFromTheWindowDefinition() {
    return {"txtFunID",    "txtDataLength", "txtStartID", "txtStationID", "cmdReadAdd",  "txtSetID(0)",
            "txtSetID(1)", "cmdChangeID",   "Combo5",     "Combo4",       "Combo3",      "txtState",
            "txtCommand",  "Combo2",        "cmdCom",     "Combo1",       "txtValue(1)", "txtValue(0)",
            "txtTimerSet", "comDoOnce",     "cmdOneM",    "cmdStopOnce",  "Command1",    "Picture2"};
}

// Tries one kind after another, as qobject_cast gives null for a widget of another class. For a
// combo box it is the text in the box and not the list. A plain container such as Picture2 matches
// none and yields an empty string, as its row in the table expects.
QString ShownText(QWidget* w) {
    if (auto* x = qobject_cast<QGroupBox*>(w)) {
        return x->title();
    }
    if (auto* x = qobject_cast<QLabel*>(w)) {
        return x->text();
    }
    if (auto* x = qobject_cast<QLineEdit*>(w)) {
        return x->text();
    }
    if (auto* x = qobject_cast<QPlainTextEdit*>(w)) {
        return x->toPlainText();
    }
    if (auto* x = qobject_cast<QComboBox*>(w)) {
        return x->currentText();
    }
    if (auto* x = qobject_cast<QPushButton*>(w)) {
        return x->text();
    }
    return {};
}

} // namespace

// Each test gets a window of its own from init() and finds the controls in it by object name; in
// most data-driven tests the row's name is that object name. Positions are written in twips,
// relative to the parent, and turned into pixels by Px() and PxRect(). Tests that grab pixels or
// need the focus show the window first; the others read the properties of a window that was never
// shown.
class TestLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<ui::MainWindow> window;

    // Searches at any depth, so a control inside a frame is found without naming the frame. For an
    // unknown name it logs the name and returns null.
    QWidget* control(const QString& name) {
        auto* w = window->findChild<QWidget*>(name);
        if (!w) {
            qWarning() << "no control" << name;
        }
        return w;
    }
    // The named control that a widget (perhaps an inner part of it) belongs to.
    QWidget* owner(QWidget* w) {
        // Climbs to the nearest widget with a name, stopping at the window; null stays null. The
        // editor inside an editable combo box is such an inner part: childAt() may return it, and
        // the climb leads to the box. An inner part with a name of its own would end the climb
        // early.
        while (w && w != window.get() && w->objectName().isEmpty()) {
            w = w->parentWidget();
        }
        return w;
    }

private slots:
    // Runs before each test function and again before each data row, so text set, lamps raised or
    // sizes changed in one do not reach the next.
    void init() { window = std::make_unique<ui::MainWindow>(); }
    void cleanup() { window.reset(); }

    void theWindow() {
        // Px() holds only at this resolution: 1440 twips to the inch over 96 dots make 15 twips
        // per pixel. Checked first, as the sizes expected below depend on it.
        QCOMPARE(window->logicalDpiX(), 96);
        QCOMPARE(window->windowTitle(), QStringLiteral("VT28C71-DS粉尘传感器PM2.5及PM1.0测试软件"));
        QCOMPARE(window->size(), QSize(607, 371)); // 9105 × 5565 twips
        QCOMPARE(window->palette().color(QPalette::Window), Grey);
        QVERIFY(window->autoFillBackground());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(window->windowIcon().availableSizes().contains(QSize(32, 32)));
        // With no layout on the window the controls keep the places they were given; a layout
        // would move them when the window is resized.
        QVERIFY(!window->layout());
    }

    void controls_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");

        // The place is measured from the parent's top left corner, as geometry() is, so a control
        // in a frame has small numbers wherever the frame stands. The row's name is the object
        // name looked up by the test.
        auto row = [](const char* name, const char* parent, const char* kind, int l, int t, int w, int h,
                      const char* text) {
            QTest::newRow(name) << QString(parent) << QString(kind) << PxRect(l, t, w, h)
                                << QString::fromUtf8(text);
        };
        // The frames' parent is the window itself, whose object name must therefore be frmMain.
        row("Frame5", "frmMain", "QGroupBox", 120, 120, 2415, 5295, "串口设置");
        row("Frame10", "frmMain", "QGroupBox", 2640, 120, 6375, 975, "MODBUS设置");
        row("Frame12", "frmMain", "QGroupBox", 2640, 1320, 6375, 855, "设备地址修改操作");
        row("Frame3", "frmMain", "QGroupBox", 2640, 2280, 6375, 3135, "数据及参数查询");

        row("Label3", "Frame5", "QLabel", 360, 240, 1092, 252, "串口号");
        row("Combo1", "Frame5", "QComboBox", 1080, 240, 855, 300, "COM4");
        row("Label5(2)", "Frame5", "QLabel", 360, 600, 612, 252, "波特率");
        row("Combo2", "Frame5", "QComboBox", 1080, 600, 855, 300, "9600");
        row("Label5(0)", "Frame5", "QLabel", 360, 960, 612, 252, "校验位");
        row("Combo3", "Frame5", "QComboBox", 1080, 960, 855, 300, "无校验");
        row("Label5(1)", "Frame5", "QLabel", 360, 1320, 612, 252, "数据位");
        row("Combo4", "Frame5", "QComboBox", 1080, 1320, 855, 300, "8");
        row("Label5(3)", "Frame5", "QLabel", 360, 1680, 612, 252, "停止位");
        row("Combo5", "Frame5", "QComboBox", 1080, 1680, 855, 300, "1");
        row("cmdCom", "Frame5", "QPushButton", 120, 2160, 975, 375, "打开串口");
        row("Command1", "Frame5", "QPushButton", 1320, 2160, 975, 375, "关闭串口");
        row("Label7", "Frame5", "QLabel", 120, 2640, 1335, 255, "串口发送数据");
        row("txtCommand", "Frame5", "QPlainTextEdit", 120, 2880, 2175, 315, "");
        row("Label1(0)", "Frame5", "QLabel", 120, 3240, 1335, 255, "串口接收数据");
        row("txtState", "Frame5", "QPlainTextEdit", 120, 3480, 2175, 975, "");
        row("Label1(1)", "Frame5", "QLabel", 240, 4560, 1935, 255, "成功接收/循环 计数");
        row("lblErrCounter", "Frame5", "QLabel", 240, 4800, 975, 255, "0");
        row("lblCounter", "Frame5", "QLabel", 1440, 4800, 975, 255, "0");

        row("Label8(0)", "Frame10", "QLabel", 120, 360, 855, 255, "设备地址");
        row("txtStationID", "Frame10", "QLineEdit", 840, 360, 495, 270, "2");
        row("Label8(3)", "Frame10", "QLabel", 1440, 360, 855, 255, "功 能 码");
        row("txtFunID", "Frame10", "QLineEdit", 2160, 360, 495, 270, "3");
        row("Label8(1)", "Frame10", "QLabel", 2760, 360, 855, 255, "超始地址");
        row("txtStartID", "Frame10", "QLineEdit", 3480, 360, 495, 270, "0");
        row("Label8(2)", "Frame10", "QLabel", 4080, 360, 735, 255, "数据长度");
        row("txtDataLength", "Frame10", "QLineEdit", 4800, 360, 495, 270, "2");
        row("Picture2", "Frame10", "QWidget", 5400, 360, 900, 255, "");
        // The three lamps share one corner and lie on top of each other. The first is 225 twips
        // wide, 15 pixels, and the others 240, 16 pixels.
        row("imgNotConnected", "Picture2", "QLabel", 360, 0, 225, 240, "");
        row("ImgYellow", "Picture2", "QLabel", 360, 0, 240, 240, "");
        row("imgConnected", "Picture2", "QLabel", 360, 0, 240, 240, "");

        // The runs of spaces are part of the expected text: the two address boxes below stand over
        // them, so a change to the blanks or to the boxes' places has to fit the other.
        row("Label2(7)", "Frame12", "QLabel", 240, 390, 1815, 255, "将地址      修改为  ");
        row("txtSetID(0)", "Frame12", "QLineEdit", 840, 360, 435, 270, "1");
        row("txtSetID(1)", "Frame12", "QLineEdit", 1920, 360, 555, 270, "1");
        row("cmdChangeID", "Frame12", "QPushButton", 2760, 240, 1215, 375, "执行");
        row("cmdReadAdd", "Frame12", "QPushButton", 4560, 240, 1215, 375, "读地址");

        row("lblDanWei(2)", "Frame3", "QLabel", 240, 600, 1395, 300, "PM2.5浓度");
        row("txtValue(0)", "Frame3", "QLineEdit", 1560, 600, 1000, 270, "0");
        row("lblDanWei(0)", "Frame3", "QLabel", 2640, 600, 3135, 255, "ug/m3  值范围:0-999.9");
        row("lblDanWei(1)", "Frame3", "QLabel", 240, 1080, 1395, 300, "PM10浓度");
        row("txtValue(1)", "Frame3", "QLineEdit", 1560, 1080, 1000, 270, "0");
        row("lblDanWei(3)", "Frame3", "QLabel", 2640, 1080, 3015, 255, "ug/m3  值范围:0-1999.9");
        row("Label8(4)", "Frame3", "QLabel", 240, 2400, 1215, 255, "定时时长(ms)");
        row("txtTimerSet", "Frame3", "QLineEdit", 1680, 2400, 615, 270, "1000");
        row("comDoOnce", "Frame3", "QPushButton", 2640, 2280, 975, 375, "单次");
        row("cmdOneM", "Frame3", "QPushButton", 3960, 2280, 975, 375, "循环");
        row("cmdStopOnce", "Frame3", "QPushButton", 5280, 2280, 855, 375, "停止");
    }
    void controls() {
        QFETCH(QString, parent);
        QFETCH(QString, kind);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QWidget* w = control(QTest::currentDataTag());
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        // inherits() accepts subclasses too, so a control may be of a class derived from the kind
        // named. On failure the message is the actual class.
        QVERIFY2(w->inherits(kind.toLatin1()), w->metaObject()->className());
        QCOMPARE(w->geometry(), place);
        QCOMPARE(ShownText(w), text);
        // The window is not shown here, so isVisible() would be false for all its controls.
        // isVisibleTo() asks whether the control would appear once the window does.
        QVERIFY(w->isVisibleTo(window.get()));
    }

    void noDefaultButtons() {
        // Looks at all push buttons at any depth, by name and by caption separately, so a button
        // is caught even if only one of the two gives it away.
        for (auto* button : window->findChildren<QPushButton*>()) {
            QVERIFY2(!button->objectName().startsWith("cmdDefault"), qPrintable(button->objectName()));
            QVERIFY2(!button->text().contains(QStringLiteral("默认值")), qPrintable(button->text()));
        }
    }

    void looks_data() {
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<QColor>("textColour");  // invalid: the default colour
        QTest::addColumn<QString>("fontFamily"); // empty: the default font
        QTest::addColumn<qreal>("pointSize");

        // A default-constructed QColor is invalid, which looks() takes to mean the window's own
        // text colour. That differs from QColor(0, 0, 0), which demands black whatever the palette
        // says.
        const QColor normal;
        QTest::newRow("Label3") << false << true << normal << QString() << 0.0;
        QTest::newRow("Label8(0)") << false << true << normal << QString() << 0.0;
        QTest::newRow("Label2(7)") << false << true << normal << QString() << 0.0;
        QTest::newRow("lblErrCounter") << true << true << normal << QString() << 0.0;
        QTest::newRow("lblCounter") << true << true << normal << QString() << 0.0;
        QTest::newRow("lblDanWei(2)") << false << false << QColor(0, 0, 0) << QString() << 0.0;
        QTest::newRow("lblDanWei(1)") << false << false << QColor(0, 0, 0) << QString() << 0.0;
        QTest::newRow("lblDanWei(0)") << false << false << QColor(255, 0, 0) << "Arial" << 10.5;
        QTest::newRow("lblDanWei(3)") << false << false << QColor(255, 0, 0) << "Arial" << 10.5;
        QTest::newRow("txtStationID") << true << true << normal << QString() << 0.0;
        QTest::newRow("txtFunID") << true << true << normal << QString() << 0.0;
        QTest::newRow("txtStartID") << true << true << normal << QString() << 0.0;
        QTest::newRow("txtDataLength") << true << true << normal << QString() << 0.0;
        QTest::newRow("txtValue(0)") << true << true << normal << QString() << 0.0;
        QTest::newRow("txtValue(1)") << true << true << normal << QString() << 0.0;
        QTest::newRow("txtSetID(0)") << false << true << normal << QString() << 0.0;
        QTest::newRow("txtSetID(1)") << false << true << normal << QString() << 0.0;
        QTest::newRow("txtTimerSet") << false << true << normal << QString() << 0.0;
    }
    void looks() {
        QFETCH(bool, centred);
        QFETCH(bool, opaque);
        QFETCH(QColor, textColour);
        QFETCH(QString, fontFamily);
        QFETCH(qreal, pointSize);
        QWidget* w = control(QTest::currentDataTag());
        QVERIFY(w);
        const QFont windowFont = window->font();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Only the horizontal part of the alignment is compared; the mask drops the vertical
            // flags.
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask,
                     centred ? Qt::AlignHCenter : Qt::AlignLeft);
            QCOMPARE(label->autoFillBackground(), opaque);
            // A label that does not fill its background lets the frame show through, so its own
            // background colour is checked only when it is opaque.
            if (opaque) {
                QCOMPARE(label->palette().color(QPalette::Window), Grey);
            }
            const QColor expected =
                textColour.isValid() ? textColour : window->palette().color(QPalette::WindowText);
            QCOMPARE(label->palette().color(QPalette::WindowText), expected);
        } else {
            // A row that is not a label must be a line edit. For these the alignment, the font and
            // that the user can type are checked; the opaque and textColour columns are for
            // labels.
            auto* box = qobject_cast<QLineEdit*>(w);
            QVERIFY(box);
            QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, centred ? Qt::AlignHCenter : Qt::AlignLeft);
            QVERIFY(!box->isReadOnly());
        }
        if (fontFamily.isEmpty()) {
            // An equal font means the control has no font of its own that departs from the
            // window's.
            QCOMPARE(w->font(), windowFont);
        } else {
            // The face drawn: Arial, or where the computer has none its metric twin Liberation Sans.
            const QString drawn = QFontInfo(w->font()).family();
            QVERIFY2(drawn == fontFamily || (fontFamily == u"Arial" && drawn == u"Liberation Sans"),
                     qPrintable(drawn));
            // QFontInfo above tells which face was matched, while font() holds what was asked for.
            // The size and weight are compared as asked for, so they do not depend on the
            // installed fonts.
            QCOMPARE(w->font().pointSizeF(), pointSize);
            QCOMPARE(w->font().weight(), QFont::Normal);
            QVERIFY(!w->font().italic());
        }
    }

    // The address row reads as one sentence: the two boxes stand in the blanks of the caption of
    // Label2(7), hiding none of its words.
    void addressRowReadsAsOneSentence() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // grab() paints the label with its own children but not its siblings, so the text boxes
        // lying over it are not in the picture and the caption is seen whole.
        const QImage caption = control("Label2(7)")->grab().toImage();
        // Counts the pixels in columns from up to, not including, to that differ from the
        // background. Smoothed edges of letters count as well, so a zero means really blank.
        auto inkInColumns = [&caption](int from, int to) {
            int ink = 0;
            for (int x = from; x < to && x < caption.width(); ++x) {
                for (int y = 0; y < caption.height(); ++y) {
                    ink += caption.pixelColor(x, y) != Grey ? 1 : 0;
                }
            }
            return ink;
        };
        // In the label's own pixels: txtSetID(0) covers 600 to 1035 twips, txtSetID(1) 1680 onwards.
        const int firstBox = Px(840 - 240), firstBoxEnd = Px(1275 - 240), secondBox = Px(1920 - 240);
        QVERIFY(inkInColumns(0, firstBox) > 0);            // 将地址
        QCOMPARE(inkInColumns(firstBox, firstBoxEnd), 0);  // blanks
        QVERIFY(inkInColumns(firstBoxEnd, secondBox) > 0); // 修改为
        QCOMPARE(inkInColumns(secondBox, caption.width()), 0);
    }

    void framesAndPictureAreGrey() {
        for (const char* name : {"Frame5", "Frame10", "Frame12", "Frame3", "Picture2"}) {
            QWidget* w = control(name);
            QVERIFY(w->autoFillBackground());
            QCOMPARE(w->palette().color(QPalette::Window), Grey);
        }
        // Nothing painted over the background: no border around the lamp's container (the lamp
        // itself covers columns 24 to 39 of rows 0 to 15), no tint inside the frames.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QImage picture = control("Picture2")->grab().toImage();
        // The first and last columns and the bottom row would show a border. The top row is not
        // walked, as the lamp reaches up to row 0.
        for (int y = 0; y < picture.height(); ++y) {
            QCOMPARE(picture.pixelColor(0, y), Grey);
            QCOMPARE(picture.pixelColor(picture.width() - 1, y), Grey);
        }
        for (int x = 0; x < picture.width(); ++x) {
            QCOMPARE(picture.pixelColor(x, picture.height() - 1), Grey);
        }
        const QImage frame = control("Frame3")->grab().toImage();
        // Two spots with no control on them. Frame3 is 425 × 209 pixels, so they are 212, 199,
        // below the buttons that end at row 177, and 10, 104, left of the captions that start at
        // column 16.
        QCOMPARE(frame.pixelColor(frame.width() / 2, frame.height() - 10), Grey);
        QCOMPARE(frame.pixelColor(10, frame.height() / 2), Grey);
    }

    void dropDownBoxes_data() {
        QTest::addColumn<QStringList>("items");
        QStringList ports;
        // COM1 to COM25 in number order. The order matters, as the lists are compared entry by
        // entry.
        for (int i = 1; i <= 25; ++i) {
            ports << QStringLiteral("COM%1").arg(i);
        }
        QTest::newRow("Combo1") << ports;
        QTest::newRow("Combo2") << QStringList{"9600", "19200"};
        QTest::newRow("Combo3") << QStringList{QStringLiteral("无校验")};
        QTest::newRow("Combo4") << QStringList{"8"};
        QTest::newRow("Combo5") << QStringList{"1"};
    }
    void dropDownBoxes() {
        QFETCH(QStringList, items);
        auto* box = qobject_cast<QComboBox*>(control(QTest::currentDataTag()));
        QVERIFY(box);
        // An editable box can show text that is not in its list, so the shown text, checked in
        // controls(), and the entries are separate checks.
        QVERIFY(box->isEditable());
        QStringList actual;
        for (int i = 0; i < box->count(); ++i) {
            actual << box->itemText(i);
        }
        QCOMPARE(actual, items);
    }

    void multiLineBoxesWrapWithoutScrollBars_data() {
        // Qt Test demands at least one column before a row is added. The rows matter only for
        // their names, so the value is never fetched.
        QTest::addColumn<int>("dummy");
        QTest::newRow("txtCommand") << 0;
        QTest::newRow("txtState") << 0;
    }
    void multiLineBoxesWrapWithoutScrollBars() {
        auto* box = qobject_cast<QPlainTextEdit*>(control(QTest::currentDataTag()));
        QVERIFY(box);
        QVERIFY(!box->isReadOnly());
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Three times 27 characters make 81, far more than fits on one line of a box 145 pixels
        // wide, so the text has to wrap.
        box->setPlainText(QString(" 01 03 04 00 7B 01 C8 FA 33").repeated(3));
        QCoreApplication::processEvents();
        // The text has no line break, so it is one block, and the wrapped lines are the lines of
        // that block's layout.
        const QTextLayout* layout = box->document()->firstBlock().layout();
        QVERIFY(layout->lineCount() > 1);
        for (int i = 0; i < layout->lineCount(); ++i) {
            // With the scroll bars off, anything wider than the viewport would be out of sight.
            QVERIFY(layout->lineAt(i).naturalTextWidth() <= box->viewport()->width());
        }
        // The echo of one request fits on the send box's one line.
        box->setPlainText("01 03 00 00 00 02 C4 0B ");
        QCoreApplication::processEvents();
        QCOMPARE(box->document()->firstBlock().layout()->lineCount(), 1);
    }

    // Text boxes lie in front of the labels that reach under them.
    void textBoxesInFrontOfLabels_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QPoint>("at"); // twips inside the frame, where label and box overlap
        QTest::newRow("txtStationID") << "Frame10" << QPoint(900, 450);
        QTest::newRow("txtFunID") << "Frame10" << QPoint(2200, 450);
        QTest::newRow("txtStartID") << "Frame10" << QPoint(3520, 450);
        // Box and label share a single pixel column here. The label covers columns 272 to 320 and
        // the box starts at 4800 / 15 = 320; 4805 twips are 320.3 and round to that same column.
        QTest::newRow("txtDataLength") << "Frame10" << QPoint(4800 + 5, 450);
        QTest::newRow("Combo1") << "Frame5" << QPoint(1200, 300);
        QTest::newRow("Combo2") << "Frame5" << QPoint(1200, 660);
        QTest::newRow("txtSetID(0)") << "Frame12" << QPoint(900, 450);
        QTest::newRow("txtSetID(1)") << "Frame12" << QPoint(1950, 450);
    }
    void textBoxesInFrontOfLabels() {
        QFETCH(QString, frame);
        QFETCH(QPoint, at);
        // childAt() takes a point in the frame's coordinates and returns the frontmost child
        // there. For a combo box that may be its inner editor, hence owner().
        QWidget* front = control(frame)->childAt(Px(at.x()), Px(at.y()));
        QCOMPARE(owner(front)->objectName(), QString(QTest::currentDataTag()));
    }

    void lines() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QColor ink = window->palette().color(QPalette::WindowText);

        // Line2: from 240, 2040 to 6240, 2040 in Frame3, one pixel high.
        QImage frame3 = control("Frame3")->grab().toImage();
        const int y = Px(2040);
        // In pixels the columns are 16, 200 and 416 in row 136. Both ends belong to the line, and
        // columns 15 and 417 just outside must be clear.
        for (int x : {Px(240), Px(3000), Px(6240)}) {
            QCOMPARE(frame3.pixelColor(x, y), ink);
            QCOMPARE(frame3.pixelColor(x, y - 1), Grey);
            QCOMPARE(frame3.pixelColor(x, y + 1), Grey);
        }
        QCOMPARE(frame3.pixelColor(Px(240) - 1, y), Grey);
        QCOMPARE(frame3.pixelColor(Px(6240) + 1, y), Grey);

        // Line1(0): from 1320, 4800 to 1200, 5040 in Frame5, a slanted one-pixel stroke.
        QImage frame5 = control("Frame5")->grab().toImage();
        // In pixels from 88, 320 down to 80, 336: 17 rows for 9 columns. The stroke is steeper
        // than it is wide, so it can have exactly one pixel in each row.
        const QPoint from(Px(1320), Px(4800)), to(Px(1200), Px(5040));
        QCOMPARE(frame5.pixelColor(from), ink);
        QCOMPARE(frame5.pixelColor(to), ink);
        for (int row = from.y(); row <= to.y(); ++row) {
            int inked = 0;
            // Looks two columns beyond either end of the stroke, so that a thicker line is
            // noticed.
            for (int x = to.x() - 2; x <= from.x() + 2; ++x) {
                inked += frame5.pixelColor(x, row) == ink ? 1 : 0;
            }
            // Only pixels of exactly the ink colour are counted; a smoothed line would spread
            // blended colours over neighbouring pixels and fail.
            QVERIFY2(inked == 1, qPrintable(QString("row %1 has %2 line pixels").arg(row).arg(inked)));
        }
        QCOMPARE(frame5.pixelColor(to.x(), from.y()), Grey); // the far corner of its box stays clear
    }

    void lampStacking() {
        QWidget* picture = control("Picture2");
        QStringList backToFront;
        // Qt keeps child widgets in stacking order, the last one in front, and raising a widget
        // moves it to the end. Children that are not widgets take no part in this.
        for (QObject* child : picture->children()) {
            if (child->isWidgetType()) {
                backToFront << child->objectName();
            }
        }
        QCOMPARE(backToFront, (QStringList{"imgConnected", "ImgYellow", "imgNotConnected"}));
        // Column 24 + 7 = 31, row 8: a point inside all three lamps, the 15-pixel one included, so
        // childAt() tells which is in front.
        const QPoint centre(Px(360) + 7, 8);
        QCOMPARE(picture->childAt(centre)->objectName(), QString("imgNotConnected"));
        for (const char* name : {"imgNotConnected", "ImgYellow", "imgConnected"}) {
            QCOMPARE(control(name)->toolTip(), QStringLiteral("数据采集通讯状态指示"));
        }

        // Showing a lamp brings it to the front and moves nothing.
        using Lamp = controller::MainView::Lamp;
        // imgNotConnected is in front at the start, and no lamp is named twice in a row, so each
        // step has to change the front one. The last step raises a lamp that was in front before
        // and has been covered since.
        const std::pair<Lamp, const char*> shows[] = {{Lamp::ImgYellow, "ImgYellow"},
                                                      {Lamp::imgConnected, "imgConnected"},
                                                      {Lamp::imgNotConnected, "imgNotConnected"},
                                                      {Lamp::imgConnected, "imgConnected"}};
        for (const auto& [lamp, name] : shows) {
            window->showLamp(lamp);
            QCOMPARE(picture->childAt(centre)->objectName(), QString(name));
            QCOMPARE(control("imgNotConnected")->geometry(), PxRect(360, 0, 225, 240));
            QCOMPARE(control("ImgYellow")->geometry(), PxRect(360, 0, 240, 240));
            QCOMPARE(control("imgConnected")->geometry(), PxRect(360, 0, 240, 240));
            // A lamp is covered and not hidden: isVisibleTo() takes no account of widgets lying on
            // top, so this stays true whichever lamp is in front.
            QVERIFY(control("imgNotConnected")->isVisibleTo(window.get()));
        }
    }

    void resizingMovesNothing() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The controls: the children of the window, of the frames and of the lamp's container.
        QList<QWidget*> controls;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const QString container = w->parentWidget()->objectName();
            // Leaves out the inner parts of controls, such as the editor of a combo box, whose
            // parent is the control. Those are placed by their own control and not by the window.
            if (w->parentWidget() == window.get() || container.startsWith("Frame") ||
                container == "Picture2") {
                controls << w;
            }
        }
        QCOMPARE(controls.size(), 53); // every control of the table
        QHash<QWidget*, QRect> before;
        for (QWidget* w : controls) {
            before.insert(w, w->geometry());
        }
        window->resize(1000, 700);
        // The window system may apply the new size later, so the test waits for it. Comparing at
        // once could pass only because nothing had happened yet.
        QTRY_COMPARE(window->size(), QSize(1000, 700));
        for (QWidget* w : controls) {
            QCOMPARE(w->geometry(), before.value(w));
        }
    }

    void centredOnTheScreen() {
        window->showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The available area leaves out panels and task bars, and frameGeometry() includes the
        // title bar, so it is the whole framed window that must be centred in the usable part of
        // the screen.
        const QPoint screenCentre = window->screen()->availableGeometry().center();
        const QPoint windowCentre = window->frameGeometry().center();
        // Within a few pixels: the frame's decorations are known only once the window is mapped.
        QVERIFY2(qAbs(screenCentre.x() - windowCentre.x()) <= 4 &&
                     qAbs(screenCentre.y() - windowCentre.y()) <= 4,
                 qPrintable(QString("window centre %1,%2, screen centre %3,%4")
                                .arg(windowCentre.x())
                                .arg(windowCentre.y())
                                .arg(screenCentre.x())
                                .arg(screenCentre.y())));
    }

    void tabOrder() {
        window->show();
        window->activateWindow();
        // Key focus goes to the active window only; before that focusWidget() may be null.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QStringList order = TabOrderFromTheWindowDefinition();
        QCOMPARE(owner(QApplication::focusWidget())->objectName(), order.first());
        // Presses Tab as many times as there are names. With 24 names the last press has i = 24,
        // and 24 % 24 = 0 expects the first again, which shows that the chain is closed and holds
        // no further control.
        for (qsizetype i = 1; i <= order.size(); ++i) {
            // The key goes to whichever control has the focus now. txtState and txtCommand are
            // multi-line editors, which by default insert a tab character, so this also requires
            // that they pass the key on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QString expected = order[i % order.size()]; // back to the start after the last
            QCOMPARE(owner(QApplication::focusWidget())->objectName(), expected);
        }
    }
};

// The generated main() creates the QApplication that the windows need and runs the private slots
// in the order they are declared. The class is defined in this .cpp, so its moc output has to be
// included after it.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
