// Hostile texts in every field the controller reads as a number, through each operation that reads
// it. Each text either gets that field's message, with nothing sent, or is converted into the frame
// byte (or the decoding offset) that the field's rule gives; nothing else may happen.
#include <QTest>

#include "tests/support/controllerrig.h"
#include "tests/support/eventloop.h"
#include "tests/support/fakeserialport.h"
#include "tests/support/modbusreference.h"

using controller::MainView;
using testsupport::Bytes;
using testsupport::ControllerRig;
using testsupport::WithReferenceCrc;
using Field = MainView::Field;

namespace {
// Where a text is typed and which operation reads it.
enum class Target {
    // The first four enumerators must stay first and in this order, because hostileText uses their
    // numeric values 0 to 3 as indexes into its byteOf table.
    StationIdOfSingleRead,
    FunIdOfSingleRead,
    StartIdOfSingleRead,
    DataLengthOfSingleRead,
    TimerSetOfCyclicStart,
    CurrentAddressOfChange,
    NewAddressOfChange,
    // Types into the same field as StartIdOfSingleRead, but after the poll has gone out, so the
    // text meets the decoding of a reply instead of the building of a request.
    StartIdOfReceiveHandler,
};

// One text with the reading expected of it. The expectation is the same for every target; what an
// operation then does with the number is worked out in hostileText.
struct Hostile {
    const char* name;
    QString text;
    int value; // what a numeric text reads as; -1: not numeric
};

QList<Hostile> HostileTexts() {
    // Built from a QChar so that the string really holds one character; made from a C string, it
    // would end at the NUL and be empty.
    const QString nul(QChar(0));
    return {
        {"empty", QString(), -1},
        {"blanks only", QStringLiteral("   \t "), -1},
        {"10000 digits", QString(10000, QLatin1Char('9')), -1}, // beyond any double
        {"10000 chars, 7 among blanks",
         QString(4999, QLatin1Char(' ')) + QLatin1Char('7') + QString(5000, QLatin1Char(' ')), 7},
        {"10000 chars, 0.000...", QStringLiteral("0.") + QString(9998, QLatin1Char('0')), 0},
        {"NUL", nul, -1},
        {"7 then NUL", QStringLiteral("7") + nul, -1},
        {"NUL then 7", nul + QStringLiteral("7"), -1},
        {"full-width 7", QStringLiteral("\uFF17"), -1},
        {"full-width 12", QStringLiteral("\uFF11\uFF12"), -1},
        {"1e309", QStringLiteral("1e309"), -1},
        {"NaN", QStringLiteral("NaN"), -1},
        {"Infinity", QStringLiteral("Infinity"), -1},
        {"-Infinity", QStringLiteral("-Infinity"), -1},
        {"&H10", QStringLiteral("&H10"), -1},
        {"0x10", QStringLiteral("0x10"), -1},
        {"-0", QStringLiteral("-0"), 0},
        {"  7  ", QStringLiteral("  7  "), 7},
    };
}

// Two targets share txtStartID, so a field alone does not identify the operation under test.
Field FieldOf(Target target) {
    switch (target) {
    case Target::StationIdOfSingleRead:
        return Field::txtStationID;
    case Target::FunIdOfSingleRead:
        return Field::txtFunID;
    case Target::StartIdOfSingleRead:
    case Target::StartIdOfReceiveHandler:
        return Field::txtStartID;
    case Target::DataLengthOfSingleRead:
        return Field::txtDataLength;
    case Target::TimerSetOfCyclicStart:
        return Field::txtTimerSet;
    case Target::CurrentAddressOfChange:
        return Field::txtSetID0;
    case Target::NewAddressOfChange:
        return Field::txtSetID1;
    }
    // Reached only by a value outside the enumeration. With no default label in the switch, the
    // compiler can still warn about an enumerator that was forgotten.
    return Field::txtStationID;
}

// The names become part of the row names, so they have to differ even where two targets use the
// same field.
const char* NameOf(Target target) {
    switch (target) {
    case Target::StationIdOfSingleRead:
        return "single read, txtStationID";
    case Target::FunIdOfSingleRead:
        return "single read, txtFunID";
    case Target::StartIdOfSingleRead:
        return "single read, txtStartID";
    case Target::DataLengthOfSingleRead:
        return "single read, txtDataLength";
    case Target::TimerSetOfCyclicStart:
        return "cyclic start, txtTimerSet";
    case Target::CurrentAddressOfChange:
        return "change address, txtSetID(0)";
    case Target::NewAddressOfChange:
        return "change address, txtSetID(1)";
    case Target::StartIdOfReceiveHandler:
        return "receive handler, txtStartID";
    }
    return "?";
}

// The message each operation gives for a text that is not numeric.
QString NotNumericMessage(Target target) {
    // Each field has its own wording, so a message raised for the wrong field fails the comparison
    // too.
    switch (target) {
    case Target::StationIdOfSingleRead:
        return QStringLiteral("你输入的设备地址格式有误!");
    case Target::FunIdOfSingleRead:
        return QStringLiteral("你输入的功能码格式有误!");
    case Target::StartIdOfSingleRead:
        return QStringLiteral("你输入的起始地址格式有误!");
    case Target::DataLengthOfSingleRead:
        return QStringLiteral("你输入的数据长度格式有误!");
    case Target::TimerSetOfCyclicStart:
        return QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为100-60000!");
    case Target::CurrentAddressOfChange:
        return QStringLiteral("你输入的原设备地址格式有误!");
    case Target::NewAddressOfChange:
        return QStringLiteral("你输入的目标设备地址格式有误!");
    case Target::StartIdOfReceiveHandler:
        return QString(); // the handler never shows a message
    }
    return QString();
}

// Expected when an address is numeric but zero, which "-0" and the long "0.000..." both read as.
const QString ZeroAddressMessage = QStringLiteral("请指定正确的设备地址，正确值范围为1-250");
// Expected for a number below the shortest interval. A text that is no number gets the separate
// message in NotNumericMessage, and both are compared literally, so the two cannot share one
// string.
const QString IntervalRangeMessage =
    QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!");
} // namespace

// Lets Target travel through addColumn and QFETCH. It has to stand at global scope, after the enum
// and before the first use.
Q_DECLARE_METATYPE(Target)

class TestOperatorInput : public QObject {
    Q_OBJECT
private slots:
    // Crosses the 8 targets with the 18 texts, giving 144 rows, so a new text is tried on every
    // field without further work.
    void hostileText_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        for (Target target :
             {Target::StationIdOfSingleRead, Target::FunIdOfSingleRead, Target::StartIdOfSingleRead,
              Target::DataLengthOfSingleRead, Target::TimerSetOfCyclicStart, Target::CurrentAddressOfChange,
              Target::NewAddressOfChange, Target::StartIdOfReceiveHandler}) {
            for (const Hostile& hostile : HostileTexts()) {
                QTest::addRow("%s: %s", NameOf(target), hostile.name)
                    << target << hostile.text << hostile.value;
            }
        }
    }

    void hostileText() {
        QFETCH(Target, target);
        QFETCH(QString, text);
        QFETCH(int, value);
        const bool numeric = value >= 0;

        // Declared before the rig that refers to it, and therefore destroyed after it.
        serial::FakeSerialPort port;
        ControllerRig rig(port);
        rig.form.Form_Load();
        QVERIFY(port.isOpen());
        // This poll has to go out before the hostile text is typed: with the text already in
        // txtStartID, the request would be refused or would ask for another start register.
        if (target == Target::StartIdOfReceiveHandler) {
            rig.form.comDoOnce_Click(); // the poll goes out with start register 0
        }
        // Taken after the preparatory poll, so the checks below see only what the tested operation
        // writes.
        const qsizetype sentBefore = port.written().size();
        const QString commandBefore = rig.view.text(Field::txtCommand);
        rig.view.setText(FieldOf(target), text);

        switch (target) {
        case Target::StationIdOfSingleRead:
        case Target::FunIdOfSingleRead:
        case Target::StartIdOfSingleRead:
        case Target::DataLengthOfSingleRead: {
            rig.form.comDoOnce_Click();
            // A refused read leaves no trace but its message: nothing sent, nothing counted, and
            // the command field as it was.
            if (!numeric) {
                QCOMPARE(rig.view.messageTexts(), QStringList{NotNumericMessage(target)});
                QCOMPARE(port.written().size(), sentBefore);
                QCOMPARE(rig.view.caption(MainView::Caption::lblCounter), QStringLiteral("0"));
                QCOMPARE(rig.view.text(Field::txtCommand), commandBefore);
                return;
            }
            // The request expected from the untouched fields: station 1, function 3, start 0,
            // length 2. Start and length take two bytes each, high byte first.
            QList<int> frame{1, 3, 0, 0, 0, 2};
            // Position of each field's low byte in the frame. A data length of 7 has target value
            // 3, so byte 5 changes and the frame becomes 01 03 00 00 00 07 before its CRC.
            const int byteOf[] = {0, 1, 3, 5};
            frame[byteOf[static_cast<int>(target)]] = value;
            const QByteArray expected =
                WithReferenceCrc(Bytes({frame[0], frame[1], frame[2], frame[3], frame[4], frame[5]}));
            QCOMPARE(rig.view.messageTexts(), QStringList());
            // Comparing everything written since sentBefore also catches a second or longer write;
            // hex keeps a mismatch readable.
            QCOMPARE(port.written().mid(sentBefore).toHex(' '), expected.toHex(' '));
            // A reply carries address, function, byte count and two CRC bytes around two bytes per
            // register: 9 for the usual 2 registers, 19 for 7, and 5 for 0.
            QCOMPARE(port.threshold(), 5 + 2 * frame[5]);
            QCOMPARE(rig.form.CmdMode, 1);
            return;
        }
        case Target::TimerSetOfCyclicStart:
            rig.form.cmdOneM_Click();
            // 0 and 7 read as numbers but lie below the shortest interval.
            QCOMPARE(rig.view.messageTexts(),
                     QStringList{numeric ? IntervalRangeMessage : NotNumericMessage(target)});
            QVERIFY(!rig.view.timerTicking());
            // Both counters read 1 although the start is refused, whereas a refused single read
            // leaves lblCounter at 0.
            QCOMPARE(rig.view.caption(MainView::Caption::lblCounter), QStringLiteral("1"));
            QCOMPARE(rig.view.caption(MainView::Caption::lblErrCounter), QStringLiteral("1"));
            QCOMPARE(port.written().size(), sentBefore);
            return;
        case Target::CurrentAddressOfChange:
        case Target::NewAddressOfChange: {
            rig.form.cmdChangeID_Click();
            // Zero converts as a number but is no usable address here, so it is refused as well,
            // with a message of its own.
            if (!numeric || value == 0) {
                QCOMPARE(rig.view.messageTexts(),
                         QStringList{numeric ? ZeroAddressMessage : NotNumericMessage(target)});
                QCOMPARE(port.written().size(), sentBefore);
                QCOMPARE(rig.form.CmdMode, 0);
                return;
            }
            const bool current = target == Target::CurrentAddressOfChange;
            // Function 6 writes one register, here 0x0B00, with the new address as its value. The
            // address not under test stays 1: a current address of 7 gives 07 06 0B 00 00 01, a
            // new address of 7 gives 01 06 0B 00 00 07.
            const QByteArray expected =
                WithReferenceCrc(Bytes({current ? value : 1, 6, 0x0B, 0, 0, current ? 1 : value}));
            QCOMPARE(rig.view.messageTexts(), QStringList());
            QCOMPARE(port.written().mid(sentBefore).toHex(' '), expected.toHex(' '));
            QCOMPARE(rig.form.CmdMode, 5);
            return;
        }
        case Target::StartIdOfReceiveHandler: {
            // The registers hold tenths: 123 is 00 7B and shows as 12.3, 456 is 01 C8 and shows as
            // 45.6.
            const QByteArray reply = testsupport::MeasurementReply(1, 123, 456);
            port.deliver(reply);
            // Lets anything the delivery queued run before the checks; the whole reply must arrive
            // as a single event.
            testsupport::RunQueued();
            QCOMPARE(rig.probe.count(), 1);
            QCOMPARE(rig.view.messageTexts(), QStringList());
            QCOMPARE(rig.view.text(Field::txtState), QStringLiteral(" 01 03 04 00 7B 01 C8 8A 2C"));
            // Start register 7 moves the registers past both value fields (offset 12); a text that
            // is not a number counts as start register 0.
            const bool shown = !numeric || value == 0;
            QCOMPARE(rig.view.text(Field::txtValue0), shown ? QStringLiteral("12.3") : QStringLiteral("0"));
            QCOMPARE(rig.view.text(Field::txtValue1), shown ? QStringLiteral("45.6") : QStringLiteral("0"));
            QVERIFY(rig.view.textColor(Field::txtValue0) == MainView::TextColor::Black);
            QVERIFY(rig.view.textColor(Field::txtValue1) == MainView::TextColor::Black);
            // The lamp shows a connection whether or not the values could be placed, since the
            // reply itself was good.
            QCOMPARE(rig.view.lamp(), MainView::Lamp::imgConnected);
            QCOMPARE(port.written().size(), sentBefore);
            return;
        }
        }
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestOperatorInput)
#include "tst_operatorinput.moc"
