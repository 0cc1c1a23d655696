// The tool as its program builds it, on the simulated sensor: the record window opens from the main
// window's context menu and by Ctrl+T, and the record keeps growing while the window is closed.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/simprocess.h"
#include "ui/dropdowncombo.h"
#include "ui/tool.h"

namespace {
constexpr int Patience = 10000; // ms
}

class TestRecordHook : public QObject {
    Q_OBJECT
private:
    testsupport::SimProcess m_sim;
    std::unique_ptr<ui::Tool> m_tool;

private slots:
    void init() {
        startTool(testsupport::FixedValues);
    }
    void startTool(const QStringList& simOptions) {
        m_tool.reset();
        m_sim.stop();
        QVERIFY2(m_sim.start(simOptions), qPrintable(m_sim.error()));
        m_sim.mapToCom1();
        m_tool = std::make_unique<ui::Tool>();
        m_tool->window().setMessageHandler([](const controller::MainView::Message& message) {
            QFAIL(qPrintable("unexpected message: " + message.text));
        });
        m_tool->show();
        QVERIFY(QTest::qWaitForWindowActive(&m_tool->window()));
    }
    void cleanup() {
        m_tool.reset();
        m_sim.stop();
    }

    void ctrlT() {
        QVERIFY(!m_tool->recordWindow().window()); // nothing of it before it is asked for
        QTest::keyClick(&m_tool->window(), Qt::Key_T, Qt::ControlModifier);
        QWidget* window = m_tool->recordWindow().window();
        QVERIFY2(window, qPrintable(m_tool->recordWindow().error()));
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("测量记录"));
        QVERIFY(window != &m_tool->window() && window->isWindow());
    }

    void contextMenu() {
        QString offered;
        QTimer::singleShot(0, [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // the record window, the port options and the language
            QCOMPARE(menu->actions().size(), 3);
            QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("串口选项…"));
            QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("语言 / Language"));
            offered = menu->actions().at(0)->text();
            menu->actions().at(0)->trigger();
            menu->close();
        });
        // A right click on the window's background, away from its controls.
        QWidget& main = m_tool->window();
        const QPoint background(main.width() - 2, main.height() - 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, background, main.mapToGlobal(background));
        QApplication::sendEvent(main.childAt(background) ? main.childAt(background) : &main, &event);
        QCOMPARE(offered, QStringLiteral("测量记录…"));
        QTRY_VERIFY_WITH_TIMEOUT(
            m_tool->recordWindow().window() && m_tool->recordWindow().window()->isVisible(), Patience);
    }

    // A minimised record window comes back on Ctrl+T (show, raise and activate alone leave it
    // minimised, and without a task bar it is lost).
    void minimisedComesBack() {
        QVERIFY(m_tool->recordWindow().open());
        QWidget* window = m_tool->recordWindow().window();
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        QTest::keyClick(&m_tool->window(), Qt::Key_T, Qt::ControlModifier);
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
    }

    // Closing the main window ends the tool even while the record window is open, shown or
    // minimised: the event loop ends and the record window closes with the main window. A recording
    // ends complete: the port's closing is its last line.
    void closingTheMainWindowEndsTheTool_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("record window shown") << false;
        QTest::newRow("record window minimised") << true;
    }
    void closingTheMainWindowEndsTheTool() {
        QFETCH(bool, minimised);
        QTemporaryDir records;
        QVERIFY(m_tool->session().startRecording(records.path()));
        QVERIFY(m_tool->recordWindow().open());
        QWidget* window = m_tool->recordWindow().window();
        if (minimised)
            window->showMinimized();
        QTimer::singleShot(0, &m_tool->window(), [this] { m_tool->window().close(); });
        // Should the tool go on, the event loop ends after a while with another code.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(Patience);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window->isVisible());
        const QString path = m_tool->session().recordPath();
        m_tool.reset(); // as main() returns
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        QVERIFY2(lines.last().startsWith("# ") && lines.last().endsWith(" port closed"), lines.last().constData());
    }

    // A module slower than the polling, on the simulator: its replies are late-reply rows of their
    // own, their requests stay unanswered; a reply 1.5 s after a single read too, though the main
    // window shows its reading.
    void lateReplies_data() {
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<int>("intervalMs"); // 0: one single read
        QTest::newRow("1.5 s after a single read") << QStringList{"--delay", "1500"} << 0;
        QTest::newRow("80 ms, polled every 50 ms, paced") << QStringList{"--delay", "80", "--pace"} << 50;
    }
    void lateReplies() {
        QFETCH(QStringList, simOptions);
        QFETCH(int, intervalMs);
        startTool(testsupport::FixedValues + simOptions);
        const auto& stats = m_tool->session().statistics();
        if (intervalMs == 0) {
            m_tool->window().findChild<QPushButton*>("comDoOnce")->click();
            QTRY_COMPARE_WITH_TIMEOUT(stats.count(record::Result::LateReply), 1u, Patience);
            QCOMPARE(stats.count(record::Result::NoReply), 1u);
            QCOMPARE(stats.count(record::Result::Noise), 0u);
            QCOMPARE(stats.replyRate(), 0.0);
        } else {
            m_tool->window().findChild<QLineEdit*>("txtTimerSet")->setText(QString::number(intervalMs));
            m_tool->window().findChild<QPushButton*>("cmdOneM")->click();
            QTRY_VERIFY_WITH_TIMEOUT(stats.requests() >= 60, Patience);
            m_tool->window().findChild<QPushButton*>("cmdStopOnce")->click();
            QTest::qWait(1500);
            QVERIFY(stats.count(record::Result::LateReply) > 0);
            QVERIFY(m_tool->session().checks().state(record::FlagInterval).count > 0);
        }
    }

    // Cyclic reading goes into the record from the start, whether the window is open or not.
    void recordsWhileClosed() {
        m_tool->window().findChild<QLineEdit*>("txtTimerSet")->setText("50");
        m_tool->window().findChild<QPushButton*>("cmdOneM")->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_tool->session().history().size() >= 5, Patience);
        QVERIFY(m_tool->recordWindow().open());
        m_tool->recordWindow().window()->close();
        const std::size_t closedAt = m_tool->session().history().size();
        QTRY_VERIFY_WITH_TIMEOUT(m_tool->session().history().size() >= closedAt + 5, Patience);
        m_tool->window().findChild<QPushButton*>("cmdStopOnce")->click();
        const auto& stats = m_tool->session().statistics();
        QVERIFY(stats.count(record::Result::Ok) >= closedAt + 4);
        QCOMPARE(*stats.figures(record::Statistics::Pm25).last, testsupport::Pm25Tenths);
    }

    // The device goes away while the tool has it open and comes back at another pseudo-terminal, its
    // link made again (as an adapter comes back under its by-id name): the record window and COM1's
    // tooltip say it is gone, then that it is back; "打开串口" opens COM1, looked up afresh, on the
    // device as it is now, where a single read is answered.
    void replugWhileOpen() {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("sensor"));
        m_tool.reset();
        m_sim.stop();
        QVERIFY2(m_sim.start(testsupport::FixedValues +
                             QStringList{"--link", link, "--unplug-after", "1", "--replug-after", "5"}),
                 qPrintable(m_sim.error()));
        m_sim.mapToCom1();
        m_tool = std::make_unique<ui::Tool>();
        QStringList messages; // the window's own, as it has them for a lost port
        m_tool->window().setMessageHandler(
            [&messages](const controller::MainView::Message& message) { messages << message.text; });
        m_tool->show();
        QVERIFY(QTest::qWaitForWindowActive(&m_tool->window()));
        QVERIFY(m_tool->recordWindow().open());
        auto* state = m_tool->recordWindow().window()->findChild<QLabel*>(QStringLiteral("lineState"));
        QVERIFY(state);
        auto tooltip = [this] {
            auto* ports = m_tool->window().findChild<ui::DropDownCombo*>(QStringLiteral("Combo1"));
            emit ports->aboutToShowPopup();
            return ports->itemData(0, Qt::ToolTipRole).toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QStringLiteral("设备已断开，串口已关闭"), Patience);
        QVERIFY2(tooltip().endsWith(QStringLiteral("\n设备已断开，串口已关闭")), qPrintable(tooltip()));

        QTRY_VERIFY_WITH_TIMEOUT(state->text().startsWith(QStringLiteral("设备已重新接入")), Patience);
        const QString back = m_tool->session().deviceBackAt();
        QVERIFY2(!back.isEmpty() && back != m_sim.devicePath(), qPrintable(back));
        QVERIFY2(state->text().contains(back), qPrintable(state->text()));
        QVERIFY2(tooltip().endsWith(QStringLiteral("设备已重新接入（%1），按“打开串口”即可重新打开").arg(back)),
                 qPrintable(tooltip()));

        m_tool->window().findChild<QPushButton*>(QStringLiteral("cmdCom"))->click();
        QCOMPARE(m_tool->session().lineState(), record::Session::LineState::Open);
        QTRY_COMPARE_WITH_TIMEOUT(state->text(), QString(), Patience);
        QVERIFY2(!tooltip().contains(QStringLiteral("设备已")), qPrintable(tooltip()));
        const auto& stats = m_tool->session().statistics();
        const std::uint64_t answered = stats.count(record::Result::Ok);
        m_tool->window().findChild<QPushButton*>(QStringLiteral("comDoOnce"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(stats.count(record::Result::Ok), answered + 1, Patience);
        QCOMPARE(stats.count(record::Result::LineLost), 1u);
        QCOMPARE(stats.count(record::Result::LineBack), 1u);
    }

    // The main window's address changed during a run, on a simulated bus of two modules: the record
    // keeps two modules apart, and the record window offers each of them.
    void addressChangedMakesTwoModules() {
        startTool({"--modules", "1,2"});
        QVERIFY(m_tool->recordWindow().open());
        const auto& stats = m_tool->session().statistics();
        for (const QString address : {"1", "1", "2", "2", "2"}) {
            m_tool->window().findChild<QLineEdit*>(QStringLiteral("txtStationID"))->setText(address);
            const std::uint64_t answered = stats.count(record::Result::Ok);
            m_tool->window().findChild<QPushButton*>(QStringLiteral("comDoOnce"))->click();
            QTRY_COMPARE_WITH_TIMEOUT(stats.count(record::Result::Ok), answered + 1, Patience);
        }
        const auto& modules = m_tool->session().modules().modules();
        QCOMPARE(modules.size(), 2u);
        QCOMPARE(modules.at({QStringLiteral("COM1"), 1}).statistics.count(record::Result::Ok), 2u);
        QCOMPARE(modules.at({QStringLiteral("COM1"), 2}).statistics.count(record::Result::Ok), 3u);
        auto* choice = m_tool->recordWindow().window()->findChild<QComboBox*>(QStringLiteral("moduleBox"));
        QTRY_COMPARE_WITH_TIMEOUT(choice->count(), 3, Patience);
        QCOMPARE(choice->itemText(1), QStringLiteral("COM1 地址 1"));
        QCOMPARE(choice->itemText(2), QStringLiteral("COM1 地址 2"));
    }
};

QTEST_MAIN(TestRecordHook)
#include "tst_recordhook.moc"
