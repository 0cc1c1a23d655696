// The record of a run fed through the line observer, as the serial port feeds it: deadlines on a real
// timer, recording to a file, and recordings that cannot be made or written.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "record/historyexport.h"
#include "record/session.h"
#include "tests/support/modbusreference.h"

using namespace std::chrono_literals;
using record::Clock;
using record::Result;
using record::Session;

namespace {

const QByteArray Poll = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");
const QByteArray Reply = QByteArray::fromHex("01 03 04 00 7B 01 C8 8A 2C");
constexpr int Timeout = 20000;

// One poll answered (or not) now, as the port reports it.
void Exchange(Session& session, bool answered) {
    session.bytesSent(Poll, Clock::now());
    if (answered)
        session.bytesReceived(Reply, Clock::now());
}

QStringList Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"(cannot open " + path + ")"};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A folder no one may create files in; root may write anywhere else.
QString UnwritableFolder(const QTemporaryDir& dir) {
    if (::geteuid() == 0)
        return QStringLiteral("/sys/vt28c71");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    return dir.filePath("records");
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    // A request with no answer closes by itself once its deadline has passed, without any more traffic.
    void quietLineCloses() {
        Session session("vt28c71-tester 0.1");
        session.lineOpened("/dev/pts/9", "115200,N,8,1");
        Exchange(session, false);
        QCOMPARE(session.history().size(), 0u);
        QTRY_COMPARE_WITH_TIMEOUT(session.history().size(), 1u, Timeout);
        QCOMPARE(session.history().sample(0).result(), Result::NoReply);
        QCOMPARE(session.statistics().count(Result::NoReply), 1u);
        QCOMPARE(session.generation(), 1u);
    }

    void records() {
        QTemporaryDir dir;
        Session session("vt28c71-tester 0.1");
        session.setPortName([](const QString& device) { return "COM3 = " + device; });
        session.lineOpened("/dev/pts/9", "9600,E,8,1");
        Exchange(session, true); // before the recording: in the history only
        const QString folder = dir.filePath("deep/VT28C71 records");
        QVERIFY2(session.startRecording(folder), qPrintable(session.recordError()));
        QVERIFY(session.isRecording());
        QVERIFY2(QRegularExpression("/deep/VT28C71 records/vt28c71-\\d{8}-\\d{6}\\.csv$")
                     .match(session.recordPath())
                     .hasMatch(),
                 qPrintable(session.recordPath()));
        Exchange(session, true);
        Exchange(session, false);
        Exchange(session, true); // closes the unanswered one
        QStringList lines = Lines(session.recordPath());
        QCOMPARE(lines.size(), 7 + 3);
        QCOMPARE(lines[2], "# port: COM3 = /dev/pts/9");
        QCOMPARE(lines[3], "# line: 9600 8E1");
        QVERIFY(lines[7].contains(",1,12.3,45.6,ok,"));
        // Requests this close together at 9600 baud collide, which the interval check says.
        QVERIFY(lines[8].contains(",1,,,no-reply,,warm-up;interval,01 03 00 00 00 02 C4 0B,"));
        QVERIFY(lines[9].contains(",1,12.3,45.6,ok,"));
        // The checks flagged every exchange so far warm-up.
        QCOMPARE(session.checks().state(record::FlagWarmUp).count, 4u);

        session.stopRecording();
        QVERIFY(!session.isRecording());
        Exchange(session, true);
        QCOMPARE(Lines(session.recordPath()).size(), 7 + 3);
        QCOMPARE(session.history().size(), 5u);

        // A second recording in the same second gets a file of its own.
        const QString first = session.recordPath();
        QVERIFY(session.startRecording(folder));
        QVERIFY(session.recordPath() != first);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // Changes of the line during a recording are lines of the file, each with its time: new settings,
    // a device that went away and came back (rows of their own), a port closed and opened again. An
    // export of the history writes the same lines, with the same times to the millisecond as the
    // live file and the window (the session's clock), however the exchanges fall between them.
    void lineChanges() {
        QTemporaryDir dir;
        const Clock::time_point start = Clock::now();
        Clock::time_point now = start;
        Session session("vt28c71-tester 0.1", [&now] { return now; });
        session.setPortName([](const QString& device) { return "COM3 = " + device; });
        session.lineOpened("/dev/pts/9", "9600,N,8,1");
        auto poll = [&](std::chrono::microseconds at) {
            now = start + at;
            session.bytesSent(Poll, now);
            session.bytesReceived(Reply, now + 20ms);
        };
        poll(1'700us);
        now = start + 2'300us;
        QVERIFY2(session.startRecording(dir.path()), qPrintable(session.recordError()));
        poll(10'999us);
        now = start + 100ms;
        session.lineOpened("/dev/pts/9", "2400,N,8,1"); // the baud rate changed while open
        poll(200'500us);
        now = start + 300ms;
        session.lineClosed(serial::LineEnd::Lost);
        QCOMPARE(session.lineState(), Session::LineState::Lost);
        now = start + 5s;
        session.lineOpened("/dev/pts/10", "2400,N,8,1");
        poll(5'100'400us);
        now = start + 6s;
        session.lineClosed(serial::LineEnd::Closed);
        QCOMPARE(session.lineState(), Session::LineState::Closed);
        now = start + 7s;
        session.lineOpened("/dev/pts/10", "2400,N,8,1");
        session.addNote("note", "filter changed, a, \"b\"");
        poll(7'000'900us);
        session.stopRecording();

        const QStringList lines = Lines(session.recordPath());
        QStringList tail;
        for (const QString& line : lines.mid(7))
            tail << (line.startsWith('#') ? line.section(' ', 2) : line.section(',', 5, 5));
        QCOMPARE(tail, (QStringList{"ok", "line: 2400 8N1", "ok", "line-lost", "port: COM3 = /dev/pts/10",
                                    "line-back", "ok", "port closed", "port: COM3 = /dev/pts/10",
                                    "note: filter changed, a, \"b\"", "ok"}));
        // The '#' lines carry their times: the line lost at 0.300 s after the start of the session.
        record::LocalTimeText text;
        std::string expected;
        text.appendIso(expected, session.wallMs(start + 300ms));
        QVERIFY2(lines[7 + 3].startsWith(QString::fromStdString(expected)), qPrintable(lines[10]));

        record::HistoryExport exported(session.history(), session.historyHeader());
        const QString exportPath = dir.filePath("export.csv");
        QVERIFY(exported.open(exportPath));
        while (exported.step(2)) {
        }
        QVERIFY(!exported.failed());
        const QStringList exportLines = Lines(exportPath);
        // The export holds the exchange from before the recording too; from there on the same lines.
        QCOMPARE(exportLines.mid(8).size(), lines.mid(7).size());
        for (int i = 0; i < lines.size() - 7; ++i) {
            const QString live = lines[7 + i];
            const QString copy = exportLines[8 + i];
            // Elapsed seconds count from each file's start; the rest is the same.
            QCOMPARE(copy.section(',', 0, 0), live.section(',', 0, 0));
            QCOMPARE(copy.section(',', 2), live.section(',', 2));
        }
        // Each exchange's time is the window's.
        for (std::size_t i = 0; i < session.history().size(); ++i) {
            const record::Exchange* e = session.history().full(i);
            if (e->result != Result::Ok)
                continue;
            std::string time;
            text.appendIso(time, session.wallMs(e->sent));
            QVERIFY2(exportLines.filter(QString::fromStdString(time) + ",").size() == 1, time.c_str());
        }
    }

    void folderNotWritable() {
        QTemporaryDir dir;
        const QString folder = UnwritableFolder(dir);
        Session session("vt28c71-tester 0.1");
        session.lineOpened("/dev/pts/9", "9600,N,8,1");
        QVERIFY(!session.startRecording(folder));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!session.isRecording());
        QVERIFY(!session.recordError().isEmpty());
        Exchange(session, true);
        Exchange(session, true);
        QCOMPARE(session.history().size(), 2u);
    }

    // The file stops growing (here: the process may write no more than 2 KiB to a file, as on a full
    // disk): the recording stops with the reason; the history goes on.
    void writeFails() {
        QTemporaryDir dir;
        Session session("vt28c71-tester 0.1");
        session.lineOpened("/dev/pts/9", "9600,N,8,1");
        QVERIFY(session.startRecording(dir.path()));
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 2048;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        for (int i = 0; i < 40; ++i)
            Exchange(session, true);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        QVERIFY(!session.isRecording());
        QVERIFY2(session.recordError().contains("large", Qt::CaseInsensitive),
                 qPrintable(session.recordError()));
        QCOMPARE(session.history().size(), 40u);
        const QStringList lines = Lines(session.recordPath());
        QCOMPARE(qsizetype(session.recordedLines()), lines.size() - 7);
        QVERIFY(lines.last().endsWith("8A 2C"));
    }

    // Two modules on the line, polled in turn with steady readings: each is judged on its own (both
    // frozen after a minute, which the mixed series never is) and has its own figures and trend; the
    // address request and noise belong to no module.
    void modulesApart() {
        Clock::time_point now = Clock::now();
        Session session("vt28c71-tester 0.1", [&now] { return now; });
        session.setPortKey([](const QString&) { return QStringLiteral("COM3"); });
        session.lineOpened("/dev/pts/9", "9600,N,8,1");
        auto poll = [&](int address, int pm25) {
            session.bytesSent(testsupport::WithReferenceCrc(testsupport::Bytes({address, 3, 0, 0, 0, 2})), now);
            now += 30ms;
            session.bytesReceived(testsupport::MeasurementReply(address, pm25, pm25 + 100), now);
            now += 470ms;
        };
        for (int second = 0; second < 80; ++second) {
            poll(1, 100);
            poll(2, 300);
        }
        session.bytesSent(testsupport::WithReferenceCrc(testsupport::Bytes({250, 3, 0, 0, 0, 2})), now);
        now += 2s;
        session.bytesReceived(QByteArray::fromHex("55aa"), now);
        now += 2s;
        poll(1, 100);

        const auto& modules = session.modules().modules();
        QCOMPARE(modules.size(), 2u);
        for (const int address : {1, 2}) {
            const record::ModuleKey key{QStringLiteral("COM3"), std::uint8_t(address)};
            const auto& module = modules.at(key);
            QCOMPARE(module.statistics.count(Result::Ok), address == 1 ? 81u : 80u);
            QCOMPARE(*module.statistics.figures(record::Statistics::Pm25).max, std::uint16_t(address == 1 ? 100 : 300));
            QVERIFY(module.checks.state(record::FlagFrozen).count > 0);
            const record::History* trend = session.moduleHistory(key);
            QVERIFY(trend);
            // Its own exchanges and the rows of no module: the address request and the noise.
            QCOMPARE(trend->size(), std::size_t(address == 1 ? 83 : 82));
            for (std::size_t i = 0; i < trend->size(); ++i) {
                const auto& sample = trend->sample(i);
                QVERIFY(!sample.hasReading() || sample.pm25 == (address == 1 ? 100 : 300));
            }
        }
        QCOMPARE(session.checks().state(record::FlagFrozen).count, 0u);
        QVERIFY(session.history().exchange(session.history().size() - 1).flags & record::FlagFrozen);
        QCOMPARE(session.statistics().count(Result::Ok), 161u);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
