// The tool put together as its program starts it: start-up has run when the window is first
// shown, and the toolkit's own texts are Chinese like the window's.
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/tool.h"

class TestTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("VT28C71_PORTS", m_dir.filePath(QStringLiteral("no-such-port")).toLocal8Bit());
        ui::Tool::prepare(*qApp);
    }

    void startUpHasRun() {
        const QFont toolkitFont = QApplication::font();
        ui::Tool tool;
        // The window's font is its own: message boxes and menus keep the toolkit's.
        QCOMPARE(QApplication::font(), toolkitFont);
        QVERIFY(tool.window().font() != toolkitFont);
        tool.window().setMessageHandler([](const controller::MainView::Message&) {});
        QCOMPARE(tool.window().findChild<QComboBox*>(QStringLiteral("Combo1"))->currentText(), "COM1");
        QCOMPARE(tool.window().findChild<QComboBox*>(QStringLiteral("Combo2"))->count(), 4);
        QCOMPARE(tool.controller().CommNum, 1);
    }

    // The box of a failed open: its buttons in Chinese, from Qt's own catalogue.
    void toolkitTextsAreChinese() {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("vt28c71-tester"),
                        QStringLiteral("串口已打开或被占用！"), QMessageBox::Ok);
        box.setDetailedText(QStringLiteral("details"));
        box.show();
        QStringList texts;
        for (const QPushButton* button : box.findChildren<QPushButton*>()) {
            texts << button->text();
        }
        texts.sort();
        QCOMPARE(texts, QStringList({QStringLiteral("显示详情..."), QStringLiteral("确定")}));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestTool)
#include "tst_tool.moc"
