// COM1 mapped to paths that are no serial ports. Every way of opening fails the way a missing port
// does (silently for start-up and the port selection, with the open button's message for the open
// button), and nothing is ever written to the path.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "serial/ttyport.h"
#include "tests/support/controllerrig.h"

using controller::MainView;
using testsupport::ControllerRig;
using testsupport::PortOpen;
using Lamp = MainView::Lamp;

namespace {
enum class Kind { RegularFile, LinkToRegularFile, Directory, DevNull, DevZero, Missing };

const QByteArray Content = "not a serial port\n";

// What can be seen of a path from outside: its kind, size, modification time to the nanosecond
// and, for a file, its content; for a directory, its entries.
QString Fingerprint(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0) {
        return QStringLiteral("missing");
    }
    QString print = QStringLiteral("mode %1 size %2 mtime %3.%4")
                        .arg(info.st_mode, 0, 8)
                        .arg(info.st_size)
                        .arg(info.st_mtim.tv_sec)
                        .arg(info.st_mtim.tv_nsec);
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            print += QStringLiteral(" content ") + QString::fromLatin1(file.readAll().toHex());
        }
    } else if (S_ISDIR(info.st_mode)) {
        print += QStringLiteral(" entries ") +
                 QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System).join(QLatin1Char(','));
    }
    return print;
}
} // namespace

Q_DECLARE_METATYPE(Kind)

class TestNotAPort : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { qunsetenv("VT28C71_PORTS"); }

    void openFailsAndWritesNothing_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("regular file") << Kind::RegularFile;
        QTest::newRow("symlink to a regular file") << Kind::LinkToRegularFile;
        QTest::newRow("directory") << Kind::Directory;
        QTest::newRow("/dev/null") << Kind::DevNull;
        QTest::newRow("/dev/zero") << Kind::DevZero;
        QTest::newRow("missing path") << Kind::Missing;
    }
    void openFailsAndWritesNothing() {
        QFETCH(Kind, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("port"));
        QString path = file;
        const QString watched = dir.path(); // the folder as a whole: nothing created, changed or removed
        switch (kind) {
        case Kind::RegularFile:
        case Kind::LinkToRegularFile: {
            QFile port(file);
            QVERIFY(port.open(QIODevice::WriteOnly));
            QCOMPARE(port.write(Content), Content.size());
            port.close();
            if (kind == Kind::LinkToRegularFile) {
                path = dir.filePath(QStringLiteral("link"));
                QVERIFY(QFile::link(file, path));
            }
            break;
        }
        case Kind::Directory:
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("port")));
            break;
        case Kind::DevNull:
            path = QStringLiteral("/dev/null");
            break;
        case Kind::DevZero:
            path = QStringLiteral("/dev/zero");
            break;
        case Kind::Missing:
            break;
        }
        const QString folderBefore = Fingerprint(watched);
        const QString fileBefore = Fingerprint(file);
        qputenv("VT28C71_PORTS", QFile::encodeName(path));

        serial::TtyPort port;
        ControllerRig rig(port);
        // Start-up and the port selection fail silently.
        rig.form.Form_Load();
        QVERIFY(!PortOpen(port));
        rig.view.setListIndex(MainView::List::Combo1, 0);
        rig.form.Combo1_Click();
        QVERIFY(!PortOpen(port));
        QCOMPARE(rig.form.CommNum, 1);
        QVERIFY(rig.form.PollEnabled);
        QCOMPARE(rig.view.messages().size(), 0);
        QCOMPARE(rig.view.lampsShown(), QList<Lamp>());

        // The open button says so.
        rig.form.cmdCom_Click();
        QVERIFY(!PortOpen(port));
        QCOMPARE(rig.view.messages().size(), 1);
        const MainView::Message& failure = rig.view.messages().first();
        QCOMPARE(failure.text, QStringLiteral("串口已打开或被占用！"));
        QCOMPARE(failure.title, QStringLiteral("出错提示"));
        QCOMPARE(failure.icon, MainView::Icon::Warning);
        QVERIFY2(!failure.detail.isEmpty(), "the system's reason belongs in the detail text");
        QCOMPARE(rig.view.lampsShown(), (QList<Lamp>{Lamp::imgConnected, Lamp::imgNotConnected}));

        // Requests and a baud change with the port closed: nothing goes out.
        rig.form.cmdReadAdd_Click();
        rig.form.cmdChangeID_Click();
        rig.form.comDoOnce_Click();
        rig.view.setListIndex(MainView::List::Combo2, 3);
        rig.form.Combo2_Click();
        QVERIFY(!PortOpen(port));
        QCOMPARE(rig.view.messageTexts().last(), QStringLiteral("打开串口出错，请确定串口是否已被占用"));
        QCOMPARE(rig.view.lamp(), Lamp::imgNotConnected);
        QCOMPARE(rig.probe.count(), 0);
        QTest::qWait(50); // anything queued would run now
        QCOMPARE(rig.probe.count(), 0);

        QCOMPARE(Fingerprint(watched), folderBefore);
        QCOMPARE(Fingerprint(file), fileBefore);
    }
};

QTEST_GUILESS_MAIN(TestNotAPort)
#include "tst_notaport.moc"
