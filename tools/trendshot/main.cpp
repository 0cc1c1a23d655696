// vt28c71-trend-screenshot: the pictures of the trend's markers and of the comparison view, for the
// documentation. Replays a record file's exchanges (their request and reply bytes, at their times)
// into a session as the serial port feeds it, opens the record window on it as the tool does, adds
// the reference file through "添加参比…" (its times moved onto the session's clock, which starts
// now), sets the two markers with Ctrl+click and Ctrl+right-click and saves the window; then the
// comparison view of the same files at 1-minute means.
//   vt28c71-trend-screenshot RECORD REFERENCE TREND.png COMPARISON.png
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QChartView>

#include <cstdio>

#include "analysis/filecomparison.h"
#include "record/session.h"
#include "recordwindow/comparisonview.h"
#include "recordwindow/loader.h"
#include "tools/ctrlclick.h"

namespace {

using record::Clock;

struct Replayed {
    qint64 firstUtcMs = 0;
    int lines = 0;
};

// Feeds every exchange line of the record into the session, at now + (its time - the first's).
Replayed Replay(const QString& path, record::Session& session, Clock::time_point start,
                Clock::time_point& now) {
    Replayed replayed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return replayed;
    session.lineOpened(QStringLiteral("/dev/pts/4"), QStringLiteral("9600,N,8,1"));
    bool first = true;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("time,"))
            continue;
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() < 10)
            continue;
        const qint64 utcMs =
            QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs).toMSecsSinceEpoch();
        if (first)
            replayed.firstUtcMs = utcMs;
        first = false;
        const Clock::time_point sent = start + std::chrono::milliseconds(utcMs - replayed.firstUtcMs);
        const auto roundTrip = std::chrono::microseconds(qint64(fields[6].toDouble() * 1000));
        now = sent;
        session.bytesSent(QByteArray::fromHex(fields[8]), sent);
        if (!fields[9].isEmpty())
            session.bytesReceived(QByteArray::fromHex(fields[9]), sent + roundTrip);
        ++replayed.lines;
    }
    return replayed;
}

// The reference with its times moved by shiftMs, as ISO times with their offset.
bool ShiftedReference(const QString& from, const QString& to, qint64 shiftMs) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    out.write(in.readLine());
    while (!in.atEnd()) {
        QList<QByteArray> fields = in.readLine().trimmed().split(',');
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODateWithMs);
        if (!at.isValid())
            continue;
        fields[0] = at.addMSecs(shiftMs).toString(Qt::ISODateWithMs).toLatin1();
        out.write(fields.join(',') + '\n');
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: vt28c71-trend-screenshot RECORD REFERENCE TREND.png COMPARISON.png\n");
        return 2;
    }
    const QString record = args[1], reference = args[2], trendPicture = args[3], comparisonPicture = args[4];
    Clock::time_point now = Clock::now();
    const Clock::time_point start = now + std::chrono::seconds(1);
    record::Session session(QStringLiteral("vt28c71-tester 0.2.0"), [&now] { return now; });
    const Replayed replayed = Replay(record, session, start, now);
    if (replayed.lines == 0) {
        std::fprintf(stderr, "vt28c71-trend-screenshot: no exchanges in %s\n", qPrintable(record));
        return 1;
    }
    now += std::chrono::seconds(30);
    QTemporaryDir dir;
    const QString shifted = dir.filePath(QStringLiteral("reference.csv"));
    if (!ShiftedReference(reference, shifted, session.wallMs(start) - replayed.firstUtcMs)) {
        std::fprintf(stderr, "vt28c71-trend-screenshot: cannot read %s\n", qPrintable(reference));
        return 1;
    }

    recordwindow::Loader loader(session, nullptr);
    if (!loader.open()) {
        std::fprintf(stderr, "vt28c71-trend-screenshot: %s\n", qPrintable(loader.error()));
        return 1;
    }
    QWidget* window = loader.window();
    window->move(0, 0);
    window->resize(1400, 980);
    window->findChild<QComboBox*>(QStringLiteral("spanBox"))->setCurrentIndex(3); // all
    int status = 1;
    bool trendSaved = false, compared = false;
    std::unique_ptr<recordwindow::ComparisonView> view;
    QTimer::singleShot(1500, window, [&] {
        QTimer::singleShot(0, window, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->selectFile(shifted);
            static_cast<QDialog*>(dialog)->accept();
        });
        window->findChild<QPushButton*>(QStringLiteral("addReferenceButton"))->click();
        auto* trend = window->findChild<QChartView*>(QStringLiteral("trend"));
        CtrlClickTrend(trend, 0.3, Qt::LeftButton);
        QTimer::singleShot(500, window, [&, trend] {
            CtrlClickTrend(trend, 0.7, Qt::RightButton);
            QTimer::singleShot(1500, window, [&] {
                trendSaved = window->grab().save(trendPicture, "PNG");
                view = std::make_unique<recordwindow::ComparisonView>();
                analysis::FileComparisonRequest request;
                request.records = {record};
                request.referenceFile = reference;
                request.averageMs = analysis::OneMinuteMs;
                view->move(0, 0);
                compared = view->compare(request);
                view->show();
                QTimer::singleShot(1500, view.get(), [&] {
                    const bool viewSaved = view->grab().save(comparisonPicture, "PNG");
                    status = trendSaved && compared && viewSaved ? 0 : 1;
                    std::fprintf(stderr, "vt28c71-trend-screenshot: %d exchanges replayed, pictures %s\n",
                                 replayed.lines, status == 0 ? "written" : "NOT written");
                    QApplication::exit(status);
                });
            });
        });
    });
    QApplication::exec();
    return status;
}
