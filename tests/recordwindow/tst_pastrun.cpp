// Record files opened as past runs, offscreen, through the record window's module as the tool and
// vt28c71-viewer load it: a run recorded live comes back with the same figures, each file is a run
// of its own beside the live one, bad files are said in words, a growing file can be followed and a
// large reading cancelled.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QtCharts/QChartView>

#include "record/session.h"
#include "recordwindow/loader.h"
#include "recordwindow/module.h"
#include "tests/support/modbusreference.h"

using namespace std::chrono_literals;
using record::Clock;

namespace {

// Plays through past runs in a real record window and reads the results back from its widgets by
// object name. The helpers build record text and write it to numbered files in a temporary
// directory, and Viewer passes those paths to the entry resolved from the window's module. Loading
// goes on in the event loop, so a test waits for a visible history table or a changed count before
// it reads figures. One test goes through the tool's own session and loader instead, to compare a
// live run with its file. The tests share the directory, which initTestCase also makes the home
// directory before a window exists.
constexpr int Patience = 20000; // ms
// Three comment lines and one line of column names. Tests that name a line number count from here,
// and Line has to fill the same ten columns in the same order.
const QByteArray Head = "# VT28C71-DS record\n# program: vt28c71 0.2.0\n# port: COM1 = /dev/ttyUSB0\n"
                        "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n";

// A Modbus read (function 03) of two registers from register 0. The check bytes depend on the
// address, so they are worked out for each request and not written as constants.
QByteArray Poll(int address) {
    return testsupport::WithReferenceCrc(testsupport::Bytes({address, 0x03, 0x00, 0x00, 0x00, 0x02}));
}

// Exchange line n, polled each second from 16:00:00.
QByteArray Line(int n, const QByteArray& result = "ok") {
    // A fixed offset of eight hours keeps the text the same in whatever time zone the test runs.
    // The 50 ms match the elapsed column: n = 3 gives 16:00:03.050 and 3.050.
    const QByteArray time = QDateTime(QDate(2026, 12, 31), QTime(16, 0), QTimeZone(8 * 3600))
                                .addMSecs(n * 1000LL + 50)
                                .toString(Qt::ISODateWithMs)
                                .toLatin1();
    // The reading and the reply bytes agree: 00 7B is 123 tenths, so 12.3, and 01 C8 is 456, so
    // 45.6. Other results leave both readings and the reply empty but keep their commas, so the
    // later columns stay in place.
    return time + "," + QByteArray::number(n) + ".050,1," + (result == "ok" ? "12.3,45.6," : ",,") + result +
           ",21.6,,01 03 00 00 00 02 C4 0B," + (result == "ok" ? "01 03 04 00 7B 01 C8 8A 2C" : "") + "\n";
}

// The range is half open: Lines(0, 5) gives exchanges 0 to 4, so Lines(5, 8) would carry on
// without a gap or a duplicate.
QByteArray Lines(int from, int to) {
    QByteArray out;
    for (int n = from; n < to; ++n)
        out += Line(n);
    return out;
}

} // namespace

// Slots take their input from files of their own, so they don't depend on one another's order.
// What they share is the directory and the file counter.
class TestPastRun : public QObject {
    Q_OBJECT
private:
    // Removed with its contents when the test object goes, so files written by one test stay
    // readable until the end of the program.
    QTemporaryDir m_home;
    int m_files = 0;

    // Without a name the file becomes run-1.csv, run-2.csv and so on, so no test overwrites
    // another's. The QFile closes on return, which puts the buffered bytes on disk before the
    // caller opens the path.
    QString write(const QByteArray& bytes, const QString& name = {}) {
        const QString path = m_home.filePath(name.isEmpty() ? QStringLiteral("run-%1.csv").arg(++m_files) : name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    // Gives a window already shown, which the calling test deletes. The entry gets a pointer to
    // the caller's list, often a temporary that lasts just until the calling statement ends.
    static QWidget* Viewer(const QStringList& files) {
        QString error;
        const auto create = reinterpret_cast<CreateViewerWindow>(recordwindow::Loader::ResolveEntry(
            {QStringLiteral(VT_RECORDWINDOW_MODULE)}, ViewerWindowEntryName, error));
        // QVERIFY can't be used here, since it returns without a value from a function that must
        // give a window. qFatal ends the whole program with the loader's reason.
        if (!create)
            qFatal("%s", qPrintable(error));
        QWidget* window = create(&files);
        window->show();
        return window;
    }
    // The run shown has been read (its history table is there).
    static QTableView* WaitForRun(QWidget* window) {
        // Stays null until a run's table is visible, and is returned null after the 20 seconds of
        // Patience, with a warning in the log.
        QTableView* table = nullptr;
        const auto shown = [&] {
            auto* page = window->findChild<QComboBox*>("runBox");
            // Several open runs have tables of the same name, so visibility picks the one being
            // shown. After a switch to another run this finds that run's table.
            for (auto* t : window->findChildren<QTableView*>("historyTable")) {
                if (t->isVisible() && page)
                    table = t;
            }
            return table != nullptr;
        };
        // qWaitFor processes events between its checks, which lets the reading and the page change
        // go on meanwhile.
        if (!QTest::qWaitFor(shown, Patience))
            qWarning("the past run was not shown");
        return table;
    }
    // Pages that are hidden may hold labels of the same name, so the first visible one counts. An
    // empty answer means that no such label is visible or that its text is empty.
    static QString Shown(QWidget* window, const char* name) {
        for (auto* label : window->findChildren<QLabel*>(QLatin1String(name))) {
            if (label->isVisible())
                return label->text();
        }
        return {};
    }
    // Sends the two events straight to the widget, so no mouse or platform drag is involved.
    // sendEvent returns after the event is handled, which lets the mime data live on the stack.
    static void Drop(QWidget* target, const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(".config")));
    }

    // Polls are handed to the session with made-up times 500 ms apart, so 120 of them make a
    // minute of record without a minute's wait.
    void liveRecordComesBackAsPastRun() {
        // A run of two modules recorded by the tool's session, then opened beside it: the past run's
        // figures are the live run's, its switch names the file, and the live run stays as it was.
        std::optional<Clock::time_point> now;
        // Until the loop sets now, the session runs on the real clock. From then on it stands at
        // the time of the current poll, so the record's times follow the simulated run.
        record::Session session("vt28c71-tester test", [&] { return now ? *now : Clock::now(); });
        recordwindow::Loader loader(session, nullptr);
        loader.setModulePath(QStringLiteral(VT_RECORDWINDOW_MODULE));
        QVERIFY2(loader.open(), qPrintable(loader.error()));
        QWidget* window = loader.window();
        session.lineOpened("/dev/pts/9", "9600,N,8,1");
        QVERIFY(session.startRecording(m_home.filePath("records")));
        Clock::time_point at = Clock::now();
        for (int i = 0; i < 120; ++i, at += 500ms) {
            now = at;
            const int address = 1 + i % 2;
            session.bytesSent(Poll(address), at);
            // Left out for i = 7, 17 and so on to 117: 12 of the 120 requests get no reply, which
            // leaves the 108 expected below.
            if (i % 10 != 7)
                session.bytesReceived(testsupport::MeasurementReply(address, 100 + i, 300 + (i % 7)), at + 20ms);
        }
        now = at + 2s;
        session.addNote("note", "done");
        session.stopRecording();
        auto* runs = window->findChild<QComboBox*>("runBox");
        QVERIFY(runs);
        QCOMPARE(runs->itemText(0), QStringLiteral("实时"));
        // Looks below the given widget, so the same names can be read from the live window and
        // from a past run's page. A missing label gives "none" where reading it would dereference
        // null.
        const auto counts = [&](QWidget* page) {
            QStringList texts;
            for (const char* name : {"count-ok", "count-no-reply", "requests", "pm2_5-mean", "pm10-max",
                                     "check-warm-up", "checkCount-warm-up"}) {
                auto* label = page->findChild<QLabel*>(QLatin1String(name));
                texts << (label ? label->text() : QStringLiteral("none"));
            }
            return texts;
        };
        // The live figures, once the window has taken in the session (before any past run is open).
        auto* liveOk = window->findChild<QLabel*>("count-ok");
        QTRY_COMPARE_WITH_TIMEOUT(liveOk->text(), QStringLiteral("108"), Patience);
        // The search covers the whole window, so it has to come before the past run adds labels of
        // the same names. The past figures are read from that run's page alone.
        const QStringList live = counts(window);

        // Queued before the click, because the click doesn't return until the modal dialog closes.
        // The timer fires in the dialog's own event loop and fills it in there.
        QTimer::singleShot(0, [path = session.recordPath()] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. Being virtual, it still
            // runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
        window->findChild<QPushButton*>("openRecordButton")->click();
        QTableView* table = WaitForRun(window);
        QVERIFY(table);
        QCOMPARE(runs->count(), 2);
        QCOMPARE(runs->currentText(), QFileInfo(session.recordPath()).fileName());
        QCOMPARE(table->model()->rowCount(), 120);
        QVERIFY2(Shown(window, "pastRunInfo").contains(QStringLiteral("模块：1、2")), qPrintable(Shown(window, "pastRunInfo")));
        // Row 7 is the first request without a reply. The user role gives the result's code, which
        // doesn't depend on the displayed language.
        QCOMPARE(table->model()->index(7, 0).data(Qt::UserRole).toString(), QStringLiteral("no-reply"));
        // The run's page is two parents above its table. Another container in the layout between
        // them would make this the wrong widget.
        QWidget* past = table->parentWidget()->parentWidget();
        QCOMPARE(counts(past), live);
        // Module by module, as live: the selector, each module's figures and the page comparing them.
        auto* pastModules = past->findChild<QComboBox*>("moduleBox");
        QVERIFY(pastModules && pastModules->isVisible());
        QCOMPARE(pastModules->count(), 3);
        QCOMPARE(pastModules->itemText(2), QStringLiteral("pts-9 地址 2"));
        QCOMPARE(past->findChild<QTabWidget*>("sideTabs")->count(), 2);
        pastModules->setCurrentIndex(2);
        // Module 2 went unanswered at each poll number ending in 7: 12 of its 60.
        QCOMPARE(past->findChild<QLabel*>("count-ok")->text(), QStringLiteral("48"));
        // Back to the live run: its views again, the past run kept.
        runs->setCurrentIndex(0);
        // The table is hidden, not deleted, so the pointer is still good after the switch.
        QVERIFY(!table->isVisible());
        QCOMPARE(runs->count(), 2);
    }

    void severalFilesDroppedOnViewer() {
        const QString first = write(Head + Lines(0, 30));
        const QString second = write(Head + Lines(0, 10) + Line(10, "no-reply"));
        QWidget* window = Viewer({});
        // The viewer has no live entry, so its box starts empty and the first file gets index 0,
        // where in the tool it comes after the live run.
        QCOMPARE(window->findChild<QComboBox*>("runBox")->count(), 0);
        QVERIFY(!Shown(window, "noRunLabel").isEmpty());
        Drop(window->findChild<QWidget*>("runSwitch"), {first, second});
        auto* runs = window->findChild<QComboBox*>("runBox");
        // Both files are listed as soon as the drop returns, before their reading is waited for.
        QCOMPARE(runs->count(), 2);
        QCOMPARE(WaitForRun(window)->model()->rowCount(), 30);
        runs->setCurrentIndex(1);
        QCOMPARE(WaitForRun(window)->model()->rowCount(), 11);
        QCOMPARE(Shown(window, "count-no-reply"), QStringLiteral("1"));
        window->findChild<QPushButton*>("closeRunButton")->click();
        QTRY_COMPARE(runs->count(), 1);
        delete window;
    }

    // On a past run's trend as on the live one: Ctrl+click and Ctrl+right-click set the markers, and
    // "导出区间…" writes the file's lines between them, header and all; a reference can be added.
    void pastRunMarkersAndRange() {
        const QString file = write(Head + Lines(0, 120));
        QWidget* window = Viewer({file});
        QVERIFY(WaitForRun(window));
        auto* trend = window->findChild<QChartView*>("pastTrend");
        QVERIFY(trend);
        // Works out the plot area afresh at each call. The marker panel shrinks the trend after
        // the first click, so a position kept from before would miss its place for the second.
        auto at = [trend](double share) {
            const QRectF plot = trend->chart()->plotArea();
            return trend->mapFromScene(QPointF(plot.left() + share * plot.width(), plot.center().y()));
        };
        const int height = trend->height();
        QTest::mouseClick(trend->viewport(), Qt::LeftButton, Qt::ControlModifier, at(0.25));
        QTRY_VERIFY(trend->height() < height); // the panel came, the trend laid out again
        QTest::mouseClick(trend->viewport(), Qt::RightButton, Qt::ControlModifier, at(0.75));
        auto* panel = window->findChild<QWidget*>("markerPanel");
        QVERIFY(panel && panel->isVisible());
        auto* table = panel->findChild<QTableWidget*>("markerTable");
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("12.3"));
        const int between = table->item(0, 4)->text().toInt();
        // A quarter to three quarters of 120 exchanges is about 60. The wide bounds leave room for
        // the axis reaching beyond the data and for rounding to pixels.
        QVERIFY2(between > 30 && between < 90, qPrintable(table->item(0, 4)->text()));
        const QString range = m_home.filePath("past-range.csv");
        QTimer::singleShot(0, [range] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(range);
            static_cast<QDialog*>(dialog)->accept();
        });
        panel->findChild<QPushButton*>("exportRangeButton")->click();
        QFile written(range);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        QVERIFY2(lines.first() == "# VT28C71-DS record", lines.first().constData());
        int exchanges = 0;
        // Counts exchange rows by their result column, which leaves out the header lines and the
        // empty piece after the last line break.
        for (const QByteArray& line : lines)
            exchanges += line.contains(",ok,") ? 1 : 0;
        QCOMPARE(exchanges, between);
        QVERIFY(window->findChild<QPushButton*>("addReferenceButton"));
        delete window;
    }

    void badFilesAreSaid_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown"); // as a past run, or only said
        QTest::addColumn<QString>("said");
        // What the history table must hold: a half line is left out, an unknown result is kept as
        // a row, and reading stops at a line that doesn't parse, so the two exchanges after it
        // don't count.
        QTest::addColumn<int>("rows");
        QTest::newRow("no record") << QByteArray("time,pm2_5,pm10\n1,2,3\n") << false
                                   << QStringLiteral("不是记录文件") << 0;
        // The time takes 29 characters, so 30 cut the line just after its first comma, with no
        // line break.
        QTest::newRow("killed mid-line") << Head + Lines(0, 5) + Line(5).left(30) << true
                                         << QStringLiteral("最后一行不完整") << 5;
        QTest::newRow("unknown result") << Head + Lines(0, 2) + Line(2, "brown-out") + Lines(3, 4) << true
                                        << QStringLiteral("1 行的结果本程序不认识（brown-out）") << 4;
        // The header's four lines and three exchanges before it: line 8.
        QTest::newRow("line that does not parse") << Head + Lines(0, 3) + "x,y\n" + Lines(4, 6) << true
                                                  << QStringLiteral("第 8 行无法解析") << 3;
    }
    void badFilesAreSaid() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        QFETCH(QString, said);
        QFETCH(int, rows);
        const QString path = write(bytes);
        QWidget* window = Viewer({path});
        auto* runs = window->findChild<QComboBox*>("runBox");
        if (shown) {
            QTableView* table = WaitForRun(window);
            QVERIFY(table);
            QCOMPARE(table->model()->rowCount(), rows);
            QVERIFY2(Shown(window, "pastRunMessage").contains(said), qPrintable(Shown(window, "pastRunMessage")));
            // The tag is a plain C string. Wrapping one side in QByteArray compares the text and
            // not the pointers.
            if (QTest::currentDataTag() == QByteArray("unknown result")) {
                QCOMPARE(table->model()->index(2, 4).data().toString(), QStringLiteral("brown-out"));
                QCOMPARE(Shown(window, "count-ok"), QStringLiteral("3"));
            }
        } else {
            // A refused file loses its entry in the run box, and the reason is then shown in the
            // window's own message, with the file name.
            QTRY_COMPARE_WITH_TIMEOUT(runs->count(), 0, Patience);
            const QString message = Shown(window, "runMessage");
            QVERIFY2(message.contains(said) && message.contains(QFileInfo(path).fileName()), qPrintable(message));
        }
        delete window;
    }

    void growingFileIsFollowed() {
        // A running log: the file grows after it was opened, its last line half written.
        const QString path = write(Head + Lines(0, 5) + Line(5).left(20));
        QWidget* window = Viewer({path});
        QTableView* table = WaitForRun(window);
        QVERIFY(table);
        QCOMPARE(table->model()->rowCount(), 5);
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(Line(5).mid(20) + Lines(6, 9));
        // Without the flush the new bytes could stay in QFile's buffer, where the window can't see
        // them.
        file.flush();
        auto* follow = window->findChild<QCheckBox*>("followBox");
        QTRY_VERIFY_WITH_TIMEOUT(follow->isVisible(), Patience);
        QVERIFY(Shown(window, "pastRunMessage").contains(QStringLiteral("跟随")));
        follow->setChecked(true);
        // Checked without waiting: ticking the box has to take in what was already added before it
        // returns. Later growth is waited for.
        QCOMPARE(table->model()->rowCount(), 9);
        file.write(Lines(9, 12));
        file.flush();
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 12, Patience);
        QCOMPARE(Shown(window, "count-ok"), QStringLiteral("12"));
        delete window;
    }

    void largeReadingIsCancelled() {
        QByteArray bytes = Head;
        // About 11 MB of text, to keep the reading busy until it is cancelled. The times start
        // again after 3600 lines, which doesn't matter as no figures are checked.
        for (int n = 0; n < 100'000; ++n)
            bytes += Line(n % 3600);
        const QString path = write(bytes);
        QWidget* window = Viewer({path});
        auto* cancel = window->findChild<QPushButton*>("cancelLoadButton");
        QVERIFY(cancel);
        QVERIFY(window->findChild<QWidget*>("loadProgress"));
        // The test runs no event loop between opening the window and this click, so the cancel
        // button has to be there as soon as Viewer returns.
        cancel->click();
        auto* runs = window->findChild<QComboBox*>("runBox");
        QTRY_COMPARE_WITH_TIMEOUT(runs->count(), 0, Patience);
        QVERIFY(Shown(window, "runMessage").contains(QStringLiteral("已取消读取")));
        QVERIFY(!Shown(window, "noRunLabel").isEmpty());
        delete window;
    }
};

QTEST_MAIN(TestPastRun)
#include "tst_pastrun.moc"
