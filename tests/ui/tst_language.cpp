// The windows' language: Chinese unless English was chosen, whatever the system's locale; English
// chosen in one window's menu puts every open window in English at once, the toolkit's own texts
// with them, and is remembered; no text of any window stays Chinese in English, and Chinese comes
// back exactly as it was.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/translations.h"
#include "station/stationwindow.h"
#include "tests/support/simprocess.h"
#include "ui/portoptionsdialog.h"
#include "ui/tool.h"

namespace {

const QString MainTitleChinese = QStringLiteral("VT28C71-DS粉尘传感器PM2.5及PM1.0测试软件");
const QString MainTitleEnglish = QStringLiteral("VT28C71-DS Dust Sensor PM2.5 and PM1.0 Tester");

// Han characters, CJK punctuation and full-width forms.
bool HasChinese(const QString& text) {
    static const QRegularExpression chinese(QStringLiteral(
        "[\\x{2E80}-\\x{2FFF}\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]"));
    return chinese.match(text).hasMatch();
}

// The language menu names each language in its own words, in every language.
bool IsLanguageMenu(const QObject* object) {
    return object->objectName() == QLatin1String("actLanguage") ||
           object->objectName() == QLatin1String("mnuLanguage") ||
           object->objectName() == QLatin1String("actChinese");
}

void AddAction(QStringList& texts, const QString& where, const QAction* action) {
    if (IsLanguageMenu(action))
        return;
    texts << where + QStringLiteral(" action: ") + action->text()
          << where + QStringLiteral(" action tip: ") + action->toolTip();
    if (const QMenu* menu = action->menu()) {
        for (const QAction* inner : menu->actions())
            AddAction(texts, where, inner);
    }
}

void AddView(QStringList& texts, const QString& where, const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        texts << where + QStringLiteral(" header: ") + model->headerData(column, Qt::Horizontal).toString()
              << where + QStringLiteral(" header tip: ") +
                     model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            texts << where + QStringLiteral(" cell: ") + index.data().toString()
                  << where + QStringLiteral(" cell tip: ") + index.data(Qt::ToolTipRole).toString();
        }
    }
}

// Every text a window and its children show or can show: titles, captions, tooltips, entries of lists
// and menus, headers and cells of tables, place holders, suffixes; each with the object it belongs to.
QStringList WindowTexts(const QWidget* window) {
    QStringList texts;
    QList<const QWidget*> widgets{window};
    for (const QWidget* child : window->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        const QString where =
            QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        if (IsLanguageMenu(widget))
            continue;
        texts << where + QStringLiteral(" title: ") + widget->windowTitle()
              << where + QStringLiteral(" tip: ") + widget->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << where + QStringLiteral(": ") + label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << where + QStringLiteral(": ") + button->text();
        if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
            texts << where + QStringLiteral(": ") + frame->title();
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            texts << where + QStringLiteral(": ") + edit->text()
                  << where + QStringLiteral(" hint: ") + edit->placeholderText();
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
            texts << where + QStringLiteral(" special: ") + spin->specialValueText();
        if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i)
                texts << where + QStringLiteral(" entry: ") + box->itemText(i)
                      << where + QStringLiteral(" entry tip: ") +
                             box->itemData(i, Qt::ToolTipRole).toString();
        }
        if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << where + QStringLiteral(" tab: ") + tabs->tabText(i)
                      << where + QStringLiteral(" tab tip: ") + tabs->tabToolTip(i);
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget);
            view && !qobject_cast<const QHeaderView*>(widget))
            AddView(texts, where, view);
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            texts << where + QStringLiteral(" menu: ") + menu->title();
        for (const QAction* action : widget->actions())
            AddAction(texts, where, action);
    }
    // In an order of their own: the toolkit may make a window's inner widgets anew in another order.
    texts.sort();
    return texts;
}

QStringList Chinese(const QStringList& texts) {
    QStringList found;
    for (const QString& text : texts) {
        if (HasChinese(text))
            found << text;
    }
    return found;
}

QAction* LanguageAction(const QWidget* window, const char* name) {
    auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
    return action;
}

// A record file of one module: a reply, a silence and a result this program does not know.
const char* const PastRecord =
    "# VT28C71-DS record\n"
    "# program: vt28c71-tester 0.2.0\n"
    "# port: COM1 = /dev/ttyUSB0\n"
    "# line: 9600 8N1\n"
    "# started: 2026-12-31T16:00:00.000+08:00\n"
    "# times local with UTC offset; elapsed_s from the start; readings in ug/m3; round trip in ms\n"
    "time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n"
    "2026-12-31T16:00:00.050+08:00,0.050,1,12.3,45.6,ok,21.6,,01 03 00 00 00 02 C4 0B,"
    "01 03 04 00 7B 01 C8 8A 2C\n"
    "2026-12-31T16:00:01.050+08:00,1.050,1,,,no-reply,,,01 03 00 00 00 02 C4 0B,\n"
    "2026-12-31T16:00:02.050+08:00,2.050,1,,,mystery,,,01 03 00 00 00 02 C4 0B,\n";

// The file dropped on the window, as from a file manager.
void DropFile(QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

QStringList ToolkitButtons() {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDetailedText(QStringLiteral("details"));
    QStringList texts;
    for (const QPushButton* button : box.findChildren<QPushButton*>())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;

    static QSettings Store() { return QSettings(QStringLiteral("vt28c71"), QStringLiteral("vt28c71")); }
    // The port list's tooltips are said each time it drops down.
    static void dropPortList(ui::Tool& tool) {
        auto* ports = tool.window().findChild<QComboBox*>(QStringLiteral("Combo1"));
        ports->showPopup();
        ports->hidePopup();
    }

private slots:
    void initTestCase() {
        // The settings of this test, not the user's.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
    // COM1 names no device, unless a test points it at the simulator.
    void init() { qputenv("VT28C71_PORTS", m_config.filePath(QStringLiteral("no-such-port")).toLocal8Bit()); }
    void cleanup() {
        Store().remove(QStringLiteral("language"));
        app::UseLanguage(*qApp, app::Language::Chinese);
    }

    // Run in a process of its own by the next test, with the locale's variables it sets.
    void startsInChinese() {
        ui::Tool::prepare(*qApp);
        QCOMPARE(app::LanguageInUse(*qApp), app::Language::Chinese);
        ui::Tool tool;
        QCOMPARE(tool.window().windowTitle(), MainTitleChinese);
        QCOMPARE(ToolkitButtons(), QStringList({QStringLiteral("取消"), QStringLiteral("显示详情..."),
                                                QStringLiteral("确定")}));
    }

    void chineseWhateverTheLocale_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("en_US") << QStringList{"LANG=en_US.UTF-8", "LANGUAGE=en_US:en"};
        QTest::newRow("LC_ALL en_GB") << QStringList{"LANG=en_US.UTF-8", "LC_ALL=en_GB.UTF-8", "LANGUAGE=en"};
        QTest::newRow("de_DE") << QStringList{"LANG=de_DE.UTF-8", "LANGUAGE=de:en"};
        QTest::newRow("C") << QStringList{"LANG=C", "LC_ALL=C"};
    }
    void chineseWhateverTheLocale() {
        QFETCH(QStringList, environment);
        QProcess child;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : environment)
            variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        child.setProcessEnvironment(variables);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("startsInChinese")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }

    // English chosen in the main window's menu, then Chinese in the record window's: both windows
    // change at once, with a reply and a silence in the record's history and figures (two modules, so
    // the selector and the page between them too) and a past run opened beside them, and Chinese is
    // exactly what it was.
    void switchWithBothWindowsOpen() {
        testsupport::SimProcess sim;
        QVERIFY2(sim.start(testsupport::FixedValues), qPrintable(sim.error()));
        sim.mapToCom1();
        ui::Tool::prepare(*qApp);
        ui::Tool tool;
        tool.window().setMessageHandler([](const controller::MainView::Message&) {});
        tool.show();
        QVERIFY2(tool.recordWindow().open(), qPrintable(tool.recordWindow().error()));
        QWidget* record = tool.recordWindow().window();
        auto* history = record->findChild<QAbstractItemView*>(QStringLiteral("historyTable"));
        // A reply, then a read of an address nobody has, closed as unanswered by the read after it.
        auto* address = tool.window().findChild<QLineEdit*>(QStringLiteral("txtStationID"));
        auto* read = tool.window().findChild<QPushButton*>(QStringLiteral("comDoOnce"));
        const auto readAt = [&](const char* station) {
            address->setText(QString::fromLatin1(station));
            read->click();
        };
        readAt("1");
        QTRY_VERIFY_WITH_TIMEOUT(tool.session().history().size() >= 1, 20000);
        readAt("9");
        readAt("1");
        QTRY_VERIFY_WITH_TIMEOUT(tool.session().history().size() >= 3, 20000);
        // The window takes them in at its next refresh.
        QTRY_VERIFY_WITH_TIMEOUT(history->model()->rowCount() >= 3, 20000);
        // And a past run beside the live one.
        QFile past(m_config.filePath(QStringLiteral("past.csv")));
        QVERIFY(past.open(QIODevice::WriteOnly));
        past.write(PastRecord);
        past.close();
        DropFile(record->findChild<QWidget*>(QStringLiteral("runSwitch")), past.fileName());
        QTRY_VERIFY_WITH_TIMEOUT(record->findChild<QLabel*>(QStringLiteral("pastRunInfo")), 20000);
        dropPortList(tool);
        const QStringList mainChinese = WindowTexts(&tool.window());
        const QStringList recordChinese = WindowTexts(record);
        QVERIFY(!Chinese(mainChinese).isEmpty());
        QVERIFY(!Chinese(recordChinese).isEmpty());

        LanguageAction(&tool.window(), "actEnglish")->trigger();
        QCOMPARE(app::LanguageInUse(*qApp), app::Language::English);
        dropPortList(tool);
        QCOMPARE(Store().value(QStringLiteral("language")).toString(), QStringLiteral("en"));
        // The windows hear of the new language through their event loop.
        QTRY_COMPARE(tool.window().windowTitle(), MainTitleEnglish);
        QCOMPARE(Chinese(WindowTexts(&tool.window())), QStringList());
        QCOMPARE(Chinese(WindowTexts(record)), QStringList());
        QCOMPARE(ToolkitButtons(), QStringList({QStringLiteral("Cancel"), QStringLiteral("OK"),
                                                QStringLiteral("Show Details...")}));

        LanguageAction(record, "actChinese")->trigger();
        QCOMPARE(Store().value(QStringLiteral("language")).toString(), QStringLiteral("zh_CN"));
        QTRY_COMPARE(tool.window().windowTitle(), MainTitleChinese);
        dropPortList(tool);
        QCOMPARE(WindowTexts(&tool.window()), mainChinese);
        QCOMPARE(WindowTexts(record), recordChinese);
    }

    // The controller's boxes, their titles and details, in English.
    void messagesInEnglish_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("single read, bad address") << "comDoOnce"
                                                  << "The device address you entered is not valid!"
                                                  << ""
                                                  << "";
        QTest::newRow("open fails") << "cmdCom"
                                    << "The port is already open or in use!"
                                    << "Error"
                                    << "COM1 (%1): no such device (No such file or directory)";
    }
    void messagesInEnglish() {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        app::UseLanguage(*qApp, app::Language::English);
        ui::Tool tool;
        QList<controller::MainView::Message> shown;
        tool.window().setMessageHandler(
            [&shown](const controller::MainView::Message& message) { shown << message; });
        tool.window().findChild<QLineEdit*>(QStringLiteral("txtStationID"))->setText(QStringLiteral("x"));
        tool.window().findChild<QPushButton*>(button)->click();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front().text, text);
        QCOMPARE(shown.front().title, title);
        QCOMPARE(shown.front().detail, detail.arg(m_config.filePath(QStringLiteral("no-such-port"))));
    }

    // The choice of one program is every program's at its next start.
    void choiceIsRemembered() {
        app::ChooseLanguage(*qApp, app::Language::English);
        app::UseLanguage(*qApp, app::Language::Chinese); // as a program that has not read it yet
        QCOMPARE(app::ChosenLanguage(), app::Language::English);
        ui::Tool::prepare(*qApp);
        ui::Tool tool;
        QCOMPARE(tool.window().windowTitle(), MainTitleEnglish);
        station::StationWindow station(m_config.path());
        QCOMPARE(station.windowTitle(), QStringLiteral("VT28C71-DS test station"));
    }

    // The port options, a modal dialog that no language change can reach while it is open, built
    // in English.
    void portOptionsInEnglish_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("RS-485 as chosen") << false;
        QTest::newRow("RS-485 refused") << true;
    }
    void portOptionsInEnglish() {
        QFETCH(bool, refused);
        app::UseLanguage(*qApp, app::Language::English);
        ui::PortOptionsDialog dialog(QStringLiteral("/dev/ttyUSB0"), ui::PortOptions{},
                                     refused ? std::optional<QString>(QStringLiteral("EINVAL"))
                                             : std::nullopt);
        dialog.show();
        QCOMPARE(Chinese(WindowTexts(&dialog)), QStringList());
    }

    // The station's window switched by its own menu and back.
    void stationSwitches() {
        station::StationWindow window(m_config.path());
        window.show();
        const QStringList chinese = WindowTexts(&window);
        LanguageAction(&window, "actEnglish")->trigger();
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("VT28C71-DS test station"));
        QCOMPARE(Chinese(WindowTexts(&window)), QStringList());
        LanguageAction(&window, "actChinese")->trigger();
        QTRY_COMPARE(window.windowTitle(), QStringLiteral("VT28C71-DS 测试工位"));
        QCOMPARE(WindowTexts(&window), chinese);
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
