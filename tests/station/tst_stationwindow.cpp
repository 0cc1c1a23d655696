// The station's window offscreen: the 编址 page addressing a simulated module and saying what went
// wrong with two modules or a module that keeps its address; the slots taking serial numbers as a
// barcode scanner types them; the batch test on the slots page (verdicts, a retest, a stop).

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "master/stationlog.h"
#include "station/addressingpage.h"
#include "station/slotspage.h"
#include "station/stationwindow.h"
#include "tests/support/simprocess.h"

Q_DECLARE_METATYPE(master::AssignFault)

namespace {

// A generous bound for one module's turn on a loaded machine, after which the page is stopped.
constexpr int TurnMs = 60000;

} // namespace

class TestStationWindow : public QObject {
    Q_OBJECT
private slots:
    // The test's own settings: the user's are never read or written.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path())); }
    void addressing_data();
    void addressing();
    void scannerFillsTheSlots();
    void batchOnTheSlots();
    void folderRemembered();

private:
    QTemporaryDir m_config;
};

void TestStationWindow::addressing_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<master::AssignFault>("fault");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("state");
    QTest::newRow("one fresh module") << testsupport::FixedValues << master::AssignFault::None << "10"
                                      << "地址 1 → 10，读回正常（PM2.5 12.3 ug/m3，PM10 45.6 ug/m3）";
    QTest::newRow("two at once") << QStringList{"--modules", "1,2"} << master::AssignFault::Collision << "—"
                                 << "线上不止一个模块在回答";
    QTest::newRow("keeps its address")
        << QStringList{"--module", "1:keeps-address"} << master::AssignFault::NotTaken << "—"
        << "模块没有接受地址 10，仍在地址 1 回答";
}

void TestStationWindow::addressing() {
    QFETCH(QStringList, simulator);
    QFETCH(master::AssignFault, fault);
    QFETCH(QString, address);
    QFETCH(QString, state);
    testsupport::SimProcess sim;
    QVERIFY2(sim.start(simulator), qPrintable(sim.error()));
    QTemporaryDir folder;
    station::StationWindow window(folder.path());
    window.show();
    station::AddressingPage* page = window.addressing();
    page->findChild<QComboBox*>(QStringLiteral("port"))->setCurrentText(sim.portPath());
    page->findChild<QSpinBox*>(QStringLiteral("startAddress"))->setValue(10);
    page->findChild<QLineEdit*>(QStringLiteral("operatorName"))->setText(QStringLiteral("@王, \"5\""));

    QList<master::AssignStep> steps;
    connect(page, &station::AddressingPage::stepDone, this, [&](const master::AssignStep& step) {
        steps.append(step);
        page->stop();
    });
    QTimer::singleShot(TurnMs, page, &station::AddressingPage::stop);
    // The page's loop runs inside start() until it is stopped.
    page->findChild<QPushButton*>(QStringLiteral("startAssign"))->click();
    QVERIFY(!page->running());
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.front().fault, fault);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("newAddress"))->text(), address);
    const QString said = page->findChild<QLabel*>(QStringLiteral("assignState"))->text();
    QVERIFY2(said.contains(state), qPrintable(said));
    const QListWidget* given = page->findChild<QListWidget*>(QStringLiteral("givenAddresses"));
    QCOMPARE(given->count(), fault == master::AssignFault::None ? 1 : 0);
    if (fault == master::AssignFault::None) {
        QCOMPARE(given->item(0)->text(), QStringLiteral("10"));
        // The batch's slots follow the modules addressed.
        QCOMPARE(window.batchSlots()->slotCount(), 1);
        QCOMPARE(window.batchSlots()->address(0), 10);
        QCOMPARE(window.batchSlots()->port(0), sim.portPath());
        if (const QString shot = qEnvironmentVariable("VT28C71_STATION_SHOT"); !shot.isEmpty()) {
            window.grab().save(shot);
        }
    }
    QFile log(folder.filePath(QStringLiteral("station-log.csv")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QCOMPARE(lines.count('\n'), 2);                                       // the header and the module's line
    QVERIFY2(lines.contains(",\"'@王, \"\"5\"\"\","), lines.constData()); // quoted, and no formula
}

void TestStationWindow::scannerFillsTheSlots() {
    QTemporaryDir folder;
    station::StationWindow window(folder.path());
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    station::SlotsPage* batch = window.batchSlots();
    batch->setAddresses(QStringLiteral("COM2"), {10, 11, 12});
    QCOMPARE(batch->slotCount(), 3);
    window.findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentWidget(batch);
    batch->serialField(0)->setFocus();
    QSignalSpy entered(batch, &station::SlotsPage::serialEntered);
    const QStringList serials{"SN-0001", "SN,\"02\"", "=SN3"};
    for (int slot = 0; slot < serials.size(); ++slot) {
        // A scanner is a keyboard: the characters, then Enter, into whatever has the focus.
        QWidget* focused = QApplication::focusWidget();
        QCOMPARE(focused, batch->serialField(slot));
        QTest::keyClicks(focused, serials.at(slot));
        QTest::keyClick(focused, Qt::Key_Return);
    }
    for (int slot = 0; slot < serials.size(); ++slot) {
        QCOMPARE(batch->serial(slot), serials.at(slot));
        QCOMPARE(batch->address(slot), 10 + slot);
        QCOMPARE(batch->port(slot), QStringLiteral("COM2"));
    }
    QCOMPARE(entered.count(), 3);
    QCOMPARE(entered.at(1).at(1).toString(), serials.at(1));
    QCOMPARE(QApplication::focusWidget(), batch->serialField(2)); // the last slot keeps the focus
}

void TestStationWindow::batchOnTheSlots() {
    testsupport::SimProcess sim;
    QVERIFY2(sim.start({"--modules", "1-4", "--module", "2:silent", "--module", "4:frozen"}), qPrintable(sim.error()));
    QTemporaryDir folder;
    QFile plan(folder.filePath(QStringLiteral("plan.json")));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write(R"({"warm_up_s": 1, "test_s": 4, "poll_interval_s": 0.25})");
    plan.close();
    station::StationWindow window(folder.filePath(QStringLiteral("station")));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    station::SlotsPage* batch = window.batchSlots();
    batch->setAddresses(sim.portPath(), {1, 2, 3, 4});
    window.findChild<QTabWidget*>(QStringLiteral("pages"))->setCurrentWidget(batch);
    batch->findChild<QLineEdit*>(QStringLiteral("planFile"))->setText(plan.fileName());
    batch->findChild<QComboBox*>(QStringLiteral("reference"))->setCurrentIndex(1); // the batch's median
    batch->serialField(0)->setFocus();
    for (const char* serial : {"T1", "T2", "T3", "T4"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(serial));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QSignalSpy done(batch, &station::SlotsPage::batchDone);
    auto* start = batch->findChild<QPushButton*>(QStringLiteral("startTest"));
    QTest::mouseClick(start, Qt::LeftButton);
    QVERIFY(!start->isEnabled());
    QVERIFY(batch->verdictText(0) == QStringLiteral("预热中") || batch->verdictText(0) == QStringLiteral("测试中"));
    QVERIFY(done.wait(TurnMs));
    const QStringList verdicts{"通过", "失败：reply_rate; reference_pm2_5; reference_pm10", "通过", "失败：frozen"};
    for (int slot = 0; slot < 4; ++slot) {
        QCOMPARE(batch->verdictText(slot), verdicts.at(slot));
    }
    QFile log(folder.filePath(QStringLiteral("station/station-log.csv")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count('\n'), 1 + 4);
    log.close();

    // One slot again, its neighbours polled beside it for the median: only its row changes, and the
    // log gets its line.
    QTest::mouseClick(batch->findChild<QPushButton*>(QStringLiteral("retest3")), Qt::LeftButton);
    QVERIFY(batch->verdictText(3) != verdicts.at(3));
    QVERIFY(done.wait(TurnMs));
    for (int slot = 0; slot < 4; ++slot) {
        QCOMPARE(batch->verdictText(slot), verdicts.at(slot));
    }
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().count('\n'), 1 + 5);
    log.close();

    // Stopped: every unit under way ends aborted, none passes.
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::mouseClick(batch->findChild<QPushButton*>(QStringLiteral("stopTest")), Qt::LeftButton);
    QVERIFY(done.wait(TurnMs));
    for (int slot = 0; slot < 4; ++slot) {
        QVERIFY2(batch->verdictText(slot).startsWith(QStringLiteral("中止")), qPrintable(batch->verdictText(slot)));
    }
    QVERIFY(start->isEnabled());
}

// The folder chosen in the window is the next start's, unless the command line names another; the
// window's foot says which folder is in use.
void TestStationWindow::folderRemembered() {
    QTemporaryDir chosen;
    QTemporaryDir given;
    {
        station::StationWindow window({});
        QCOMPARE(window.stationDirectory(), master::StationLog::defaultDirectory());
        // The addressing page's fields are captioned.
        auto* form = window.addressing()->findChild<QFormLayout*>();
        QVERIFY(form);
        QStringList captions;
        for (int row = 0; row < form->rowCount(); ++row) {
            if (auto* caption = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)
                                                          ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                          : nullptr))
                captions.append(caption->text());
        }
        QCOMPARE(captions, (QStringList{"端口", "波特率", "起始地址", "工位", "操作员"}));
        QVERIFY(window.setStationDirectory(chosen.path()));
        QVERIFY2(window.findChild<QLabel*>("stationDirectory")->text().contains(chosen.path()),
                 qPrintable(window.findChild<QLabel*>("stationDirectory")->text()));
    }
    {
        station::StationWindow window({});
        QCOMPARE(window.stationDirectory(), chosen.path());
    }
    {
        station::StationWindow window(given.path());
        QCOMPARE(window.stationDirectory(), given.path());
    }
}

QTEST_MAIN(TestStationWindow)
#include "tst_stationwindow.moc"
