// The port options of the window: remembered per device between runs, shown and changed in their
// dialog, applied at the next open of that device, and a driver's refusal of the RS-485 mode said
// in the dialog and as a '#' line of the record, with no box.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include "tests/serial/ptypair.h"
#include "ui/portoptions.h"
#include "ui/portoptionsdialog.h"
#include "ui/tool.h"

using serial::EchoMode;
using testsupport::PtyPair;

class TestPortOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { QSettings("vt28c71", "vt28c71").remove("ports"); }
    void rememberedPerDevice();
    void dialogRoundTrip();
    void refusalSaidInDialogAndRecord();
};

void TestPortOptions::rememberedPerDevice() {
    PtyPair first;
    PtyPair second;
    QVERIFY(first.ok() && second.ok());
    QCOMPARE(int(ui::LoadPortOptions(first.slavePath()).echo), int(EchoMode::Off)); // the specified behaviour
    QVERIFY(!ui::LoadPortOptions(first.slavePath()).rs485.enabled);
    ui::PortOptions options;
    options.echo = EchoMode::Auto;
    options.rs485 = {true, 3, 7, false};
    ui::SavePortOptions(first.slavePath(), options);
    const ui::PortOptions back = ui::LoadPortOptions(first.slavePath());
    QCOMPARE(int(back.echo), int(EchoMode::Auto));
    QVERIFY(back.rs485 == options.rs485);
    QCOMPARE(int(ui::LoadPortOptions(second.slavePath()).echo), int(EchoMode::Off));
}

void TestPortOptions::dialogRoundTrip() {
    ui::PortOptions options;
    options.echo = EchoMode::On;
    options.rs485 = {true, 2, 5, true};
    ui::PortOptionsDialog dialog(QStringLiteral("/dev/ttyS1"), options, std::nullopt);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("串口选项"));
    const ui::PortOptions shown = dialog.options();
    QCOMPARE(int(shown.echo), int(EchoMode::On));
    QVERIFY(shown.rs485 == options.rs485);
    auto* rs485 = dialog.findChild<QCheckBox*>(QStringLiteral("chkRs485"));
    QVERIFY(rs485);
    rs485->setChecked(false);
    QVERIFY(!dialog.options().rs485.enabled);
    auto* echo = dialog.findChild<QComboBox*>(QStringLiteral("cboEcho"));
    echo->setCurrentIndex(echo->findData(int(EchoMode::Off)));
    QCOMPARE(int(dialog.options().echo), int(EchoMode::Off));
}

void TestPortOptions::refusalSaidInDialogAndRecord() {
    PtyPair line;
    QVERIFY(line.ok());
    ui::PortOptions options;
    options.rs485.enabled = true;
    ui::SavePortOptions(line.slavePath(), options);
    qputenv("VT28C71_PORTS", line.slavePath().toLocal8Bit());
    ui::Tool tool;
    (void)tool.port().setPortOpen(false);
    QVERIFY(tool.port().setPortOpen(true).ok()); // refused, and open all the same
    QVERIFY(tool.port().rs485Refusal());
    // The record's '#' line of it.
    QTRY_VERIFY(!tool.session().history().events().empty() &&
                tool.session().history().events().back().text.startsWith(QStringLiteral("rs485: ") + line.slavePath()));
    QVERIFY(QApplication::activeModalWidget() == nullptr); // no box
    ui::PortOptionsDialog dialog(line.slavePath(), options, tool.port().rs485Refusal());
    const QString said = dialog.findChild<QLabel*>(QStringLiteral("lblRs485Status"))->text();
    QVERIFY2(said.contains(QStringLiteral("拒绝")) && said.contains(*tool.port().rs485Refusal()), qPrintable(said));
    qunsetenv("VT28C71_PORTS");
}

QTEST_MAIN(TestPortOptions)
#include "tst_portoptions.moc"
