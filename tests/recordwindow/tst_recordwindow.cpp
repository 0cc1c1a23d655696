// The record window offscreen, loaded from its module as the tool loads it, following a scripted run
// fed into the session the way the serial port feeds it.
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChartView>

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <csignal>
#include <map>
#include <sys/resource.h>

#include "record/session.h"
#include "recordwindow/loader.h"
#include "tests/support/modbusreference.h"

using namespace std::chrono_literals;
using record::Clock;

namespace {

constexpr int Patience = 10000; // ms: the window looks at the session five times a second
const QByteArray Poll = QByteArray::fromHex("01 03 00 00 00 02 C4 0B");

// Catches the "open folder" request instead of starting a file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestRecordWindow : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    std::optional<Clock::time_point> m_fakeNow; // the session's clock for the line's events
    std::unique_ptr<record::Session> m_session;
    std::unique_ptr<recordwindow::Loader> m_loader;
    QWidget* m_window = nullptr;

    template <typename T> T* child(const char* name) {
        T* found = m_window->findChild<T*>(QLatin1String(name));
        if (!found)
            qWarning("no %s in the record window", name);
        return found;
    }
    QString label(const char* name) {
        auto* l = child<QLabel>(name);
        return l ? l->text() : QString();
    }
    // One poll and its answer (reading in tenths; -1: no answer), as the port reports them.
    void poll(int pm25, int pm10) {
        m_session->bytesSent(Poll, Clock::now());
        if (pm25 >= 0)
            m_session->bytesReceived(testsupport::MeasurementReply(1, pm25, pm10), Clock::now());
    }
    // A poll at at, answered 5 ms later with the reading (tenths), or not at all (pm25 < 0).
    void pollAt(Clock::time_point at, int pm25, int pm10) {
        m_fakeNow = at;
        m_session->bytesSent(Poll, at);
        if (pm25 >= 0)
            m_session->bytesReceived(testsupport::MeasurementReply(1, pm25, pm10), at + 5ms);
    }
    // A poll of the module at address at at, answered 5 ms later with the reading (tenths).
    void pollModuleAt(Clock::time_point at, int address, int pm25, int pm10) {
        m_fakeNow = at;
        m_session->bytesSent(testsupport::WithReferenceCrc(testsupport::Bytes({address, 3, 0, 0, 0, 2})), at);
        m_session->bytesReceived(testsupport::MeasurementReply(address, pm25, pm10), at + 5ms);
    }
    // The names of the series that hold points.
    QSet<QString> drawnSeries() {
        QSet<QString> names;
        for (QAbstractSeries* series : trendView()->chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            if (line && line->count() > 0)
                names << line->name();
        }
        return names;
    }
    // The trend through the chart's own interface (the view's class lives in the module).
    QChartView* trendView() { return m_window->findChild<QChartView*>("trend"); }
    // The pieces of a reading's line that hold points, left to right.
    static QList<QLineSeries*> Pieces(QChartView* trend, const QString& name) {
        QList<QLineSeries*> pieces;
        for (QAbstractSeries* series : trend->chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            if (line && line->name() == name && line->count() > 0)
                pieces << line;
        }
        std::sort(pieces.begin(), pieces.end(),
                  [](QLineSeries* a, QLineSeries* b) { return a->at(0).x() < b->at(0).x(); });
        return pieces;
    }
    static std::pair<double, double> ValueRange(QChartView* trend) {
        auto* axis = qobject_cast<QValueAxis*>(trend->chart()->axes(Qt::Vertical).value(0));
        return axis ? std::pair{axis->min(), axis->max()} : std::pair{0.0, 0.0};
    }
    // The whole run's lowest, highest and mean PM2.5, and the sliding means, against every reading.
    template <typename Fed> void checkStatistics(const std::vector<Fed>& fed) {
        const record::Statistics& statistics = m_session->statistics();
        const auto& figures = statistics.figures(record::Statistics::Pm25);
        int low = 1 << 20, high = -1;
        std::uint64_t sum = 0, count = 0;
        for (const Fed& f : fed) {
            low = std::min(low, f.pm25);
            high = std::max(high, f.pm25);
            if (!f.warm) {
                sum += std::uint64_t(f.pm25);
                ++count;
            }
        }
        QCOMPARE(int(*figures.min), low);
        QCOMPARE(int(*figures.max), high);
        QCOMPARE(*figures.mean, double(sum) / double(count));
        for (std::size_t w = 0; w < record::Statistics::Windows.size(); ++w) {
            std::uint64_t windowSum = 0, windowCount = 0;
            for (auto f = fed.rbegin(); f != fed.rend() && f->at > fed.back().at - record::Statistics::Windows[w]; ++f) {
                if (!f->warm) {
                    windowSum += std::uint64_t(f->pm25);
                    ++windowCount;
                }
            }
            QCOMPARE(statistics.slidingMean(record::Statistics::Pm25, w)->value,
                     double(windowSum) / double(windowCount));
        }
    }
    // Answers any file dialog that opens with path.
    void answerFileDialog(const QString& path) {
        QTimer::singleShot(0, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, through the public base
        });
    }

private slots:
    void initTestCase() {
        // The documents folder under a home of the test's own.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(".config")));
    }

    void init() {
        m_fakeNow.reset();
        m_session = std::make_unique<record::Session>(
            "vt28c71-tester test", [this] { return m_fakeNow ? *m_fakeNow : Clock::now(); });
        m_loader = std::make_unique<recordwindow::Loader>(*m_session, nullptr);
        m_loader->setModulePath(QStringLiteral(VT_RECORDWINDOW_MODULE));
        QVERIFY2(m_loader->open(), qPrintable(m_loader->error()));
        m_window = m_loader->window();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup() {
        m_loader.reset();
        m_session.reset();
        QFile(m_home.filePath("Documents")).remove();
        QDir(m_home.filePath("Documents")).removeRecursively();
    }

    void opens() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("测量记录"));
        QCOMPARE(m_window->objectName(), QStringLiteral("recordWindow"));
        // Open again: the same window, shown again after it was closed.
        m_window->close();
        QVERIFY(m_loader->open());
        QCOMPARE(m_loader->window(), m_window);
        QVERIFY(m_window->isVisible());
    }

    void followsTheRun() {
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        // On the test's own clock: a reply stamped a second after its request (a stalled test, on a
        // busy machine) would rightly count as late.
        Clock::time_point at = Clock::now();
        pollAt(at, 123, 456);
        pollAt(at += 100ms, -1, -1);
        pollAt(at += 100ms, 500, 400); // PM2.5 above PM10; also closes the unanswered one
        QTRY_COMPARE_WITH_TIMEOUT(label("count-ok"), QStringLiteral("2"), Patience);
        QCOMPARE(label("count-no-reply"), QStringLiteral("1"));
        QCOMPARE(label("replyRate"), QStringLiteral("66.7 %"));
        QCOMPARE(label("pm2_5-last"), QStringLiteral("50.0"));
        QCOMPARE(label("pm10-max"), QStringLiteral("45.6"));
        QCOMPARE(label("check-pm25>pm10"), QStringLiteral("失败"));
        QCOMPARE(label("check-warm-up"), QStringLiteral("警告"));
        QCOMPARE(label("check-range"), QStringLiteral("通过"));
        QVERIFY(label("checkLast-pm25>pm10").startsWith(QStringLiteral("最近 ")));
        // Warm-up readings stay out of the means.
        QCOMPARE(label("pm2_5-mean"), QStringLiteral("—"));

        auto* table = child<QTableView>("historyTable");
        QAbstractItemModel* model = table->model();
        QCOMPARE(model->rowCount(), 3);
        // Newest first; the failed row marked, with a hint the operator can act on.
        QVERIFY(model->index(0, 5).data().toString().contains(QStringLiteral("PM2.5 50.0")));
        QCOMPARE(model->index(1, 4).data().toString(), QStringLiteral("无应答"));
        QVERIFY(model->index(1, 5).data().toString().contains(QStringLiteral("A/B")));
        QVERIFY(model->index(1, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(!model->index(2, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("01 03 00 00 00 02 C4 0B"));
        QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("01 03 04 00 7B 01 C8 8A 2C"));

        // An exception reply, spelled out.
        m_fakeNow = at += 100ms;
        m_session->bytesSent(Poll, at);
        m_session->bytesReceived(testsupport::WithReferenceCrc(testsupport::Bytes({1, 0x83, 0x02})), at + 5ms);
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 4, Patience);
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("异常 02"));
        QVERIFY(model->index(0, 5).data().toString().contains(QStringLiteral("非法数据地址")));
        QCOMPARE(label("count-exception"), QStringLiteral("1"));

        // The address request's row gives the address found, not the 250 it went to.
        m_fakeNow = at += 100ms;
        m_session->bytesSent(QByteArray::fromHex("FA 03 00 00 00 01 91 81"), at);
        m_session->bytesReceived(QByteArray::fromHex("11 03 02 00 11 B9 8B"), at + 5ms);
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 5, Patience);
        QVERIFY2(model->index(0, 5).data().toString().startsWith(QStringLiteral("模块地址 17")),
                 qPrintable(model->index(0, 5).data().toString()));
    }

    // However long the history, the trend holds at most two points per pixel column.
    void trend() {
        auto* view = m_window->findChild<QChartView*>("trend");
        QVERIFY(view);
        const auto start = Clock::now();
        for (int i = 0; i < 100'000; ++i) {
            const auto at = start + std::chrono::milliseconds(50 * i);
            m_session->bytesSent(Poll, at);
            m_session->bytesReceived(testsupport::MeasurementReply(1, 100 + i % 50, 300 + i % 70), at + 5ms);
        }
        auto* span = child<QComboBox>("spanBox");
        span->setCurrentIndex(3); // all
        auto* series = qobject_cast<QLineSeries*>(view->chart()->series().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(series->count() > 0, Patience);
        const int columns = int(view->chart()->plotArea().width());
        QVERIFY2(series->count() <= 2 * columns, qPrintable(QString::number(series->count())));
        QCOMPARE(series->at(0).y(), 10.0); // the lowest reading of the first column
        // The history shows the latest whole rows, newest first.
        QAbstractItemModel* history = child<QTableView>("historyTable")->model();
        QTRY_COMPARE_WITH_TIMEOUT(history->rowCount(), int(record::History::FullRows), Patience);
        QCOMPARE(history->index(0, 5).data().toString(),
                 QStringLiteral("PM2.5 14.9  PM10 33.9")); // i = 99999
        auto spanMs = [series] { return series->points().last().x() - series->points().first().x(); };
        QVERIFY(spanMs() > 4900'000);
        // One minute of it.
        span->setCurrentIndex(0);
        QTRY_VERIFY_WITH_TIMEOUT(spanMs() <= 60'000, Patience);
        // The axis ends at the step (a tenth of the span) after the newest sample, so the samples
        // in view cover from about nine tenths to all of the minute, wherever the newest one falls.
        QVERIFY(spanMs() > 50'000);
        QVERIFY(series->count() <= 2 * columns);
        // Paused, the trend stays as it is.
        child<QPushButton>("pauseButton")->click();
        const QList<QPointF> before = series->points();
        for (int i = 0; i < 10; ++i)
            poll(999, 999);
        QTRY_COMPARE_WITH_TIMEOUT(label("pm2_5-last"), QStringLiteral("99.9"), Patience);
        QCOMPARE(series->points(), before);
        child<QPushButton>("pauseButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(series->points() != before, Patience);

        const QString picture = m_home.filePath("trend.png");
        answerFileDialog(picture);
        child<QPushButton>("pictureButton")->click();
        // The trend with a band above it for the title, the port and the time range: text in it.
        const QImage saved(picture);
        QCOMPARE(saved.width(), view->width());
        QVERIFY(saved.height() > view->height());
        bool written = false;
        for (int x = 0; x < saved.width() && !written; ++x)
            for (int y = 0; y < saved.height() - view->height() && !written; ++y)
                written = qGray(saved.pixel(x, y)) < 128;
        QVERIFY(written);
    }

    // Where there are no readings the lines break: a pause in polling, the line lost and back, 12 s
    // of polls without an answer (marked on the time axis as failures). Drawn sample by sample and,
    // with many samples, per pixel column.
    void gapsBreakTheLines_data() {
        QTest::addColumn<int>("perBlock"); // readings in each block between the gaps, 50 ms apart
        QTest::newRow("sample by sample") << 20;
        QTest::newRow("per pixel column") << 4000;
    }
    void gapsBreakTheLines() {
        QFETCH(int, perBlock);
        Clock::time_point at = Clock::now() + 1s;
        m_fakeNow = at;
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        auto block = [&](int value) {
            for (int i = 0; i < perBlock; ++i, at += 50ms)
                pollAt(at, value, value + 100);
        };
        block(100);
        at += 42s; // polling paused
        block(200);
        m_fakeNow = at;
        m_session->lineClosed(serial::LineEnd::Lost);
        at += 30s;
        m_fakeNow = at;
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        block(300);
        for (int i = 0; i < 240; ++i, at += 50ms) // 12 s without an answer
            pollAt(at, -1, -1);
        block(400);
        m_fakeNow = at + 2s;
        QVERIFY(QTest::qWaitFor([this] { return m_session->history().size() > 0; }));
        child<QComboBox>("spanBox")->setCurrentIndex(3); // all
        m_window->findChild<QPushButton*>("pauseButton")->click();
        m_window->findChild<QPushButton*>("pauseButton")->click(); // a redraw now
        QChartView* trend = trendView();
        QTRY_COMPARE_WITH_TIMEOUT(Pieces(trend, "PM2.5").size(), 4, Patience);
        QCOMPARE(Pieces(trend, "PM10").size(), 4);
        const QList<QLineSeries*> pieces = Pieces(trend, "PM2.5");
        // Each piece holds one block's readings only.
        for (int p = 0; p < 4; ++p) {
            const QList<QPointF> points = pieces[p]->points();
            QVERIFY(!points.isEmpty());
            for (const QPointF& point : points)
                QCOMPARE(point.y(), 10.0 * (p + 1));
        }
        // The unanswered polls are marked, between the third and the fourth piece (in a column of
        // their own or one they share with its readings).
        // Red ticks at the foot of the plot, as the picture shows them.
        const QImage picture = trend->grab().toImage();
        const QRectF plot = trend->chart()->plotArea();
        const QPointF from = trend->mapFromScene(trend->chart()->mapToPosition(pieces[2]->points().last(), pieces[2]));
        const QPointF to = trend->mapFromScene(trend->chart()->mapToPosition(pieces[3]->points().first(), pieces[3]));
        const int y = int(trend->mapFromScene(plot.bottomLeft()).y()) - 3;
        int marked = 0;
        for (int x = int(trend->mapFromScene(plot.topLeft()).x()); x < int(trend->mapFromScene(plot.topRight()).x()); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.red() > 150 && colour.green() < 60 && colour.blue() < 60) {
                ++marked;
                QVERIFY2(x >= int(from.x()) - 2 && x <= int(to.x()) + 2,
                         qPrintable(QStringLiteral("%1 not in %2..%3").arg(x).arg(from.x()).arg(to.x())));
            }
        }
        QVERIFY(marked > 0);
    }

    // A long run polled steadily, stopped once for a tenth of it: the trend's lowest and highest
    // reading per pixel column equal those worked out from every reading fed in, at the resolution
    // shown (the samples' times, or the tier's buckets, each in the column where it starts), the stop
    // stays a break in the line however coarse the tier, and a label says the resolution. The
    // statistics stay exact over the whole run.
    void longRunTrend_data() {
        QTest::addColumn<double>("days");
        QTest::addColumn<int>("pollSeconds");
        QTest::addColumn<int>("span"); // index of the span box
        QTest::addColumn<int>("tier"); // the tier drawn from, -1: the samples
        QTest::newRow("60 days at 8 s, 1 h") << 60.0 << 8 << 2 << -1;
        QTest::newRow("60 days at 8 s, all") << 60.0 << 8 << 3 << 3;
        QTest::newRow("20 days at 8 s, all") << 20.0 << 8 << 3 << 2;
        QTest::newRow("2 days at 1 s, 1 h") << 2.0 << 1 << 2 << -1;
        QTest::newRow("2 days at 1 s, all") << 2.0 << 1 << 3 << 1;
        QTest::newRow("12 h at 1 s, all") << 0.5 << 1 << 3 << -1;
    }
    void longRunTrend() {
        QFETCH(double, days);
        QFETCH(int, pollSeconds);
        QFETCH(int, span);
        QFETCH(int, tier);
        struct Fed {
            Clock::time_point at;
            int pm25; // pm10 is 100 more
            bool warm;
        };
        std::vector<Fed> fed;
        const record::History& history = m_session->history();
        const Clock::time_point start = history.start() + 1s;
        const auto length = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::ratio<86400>>(days));
        const Clock::time_point stopFrom = start + length * 4 / 10, stopTo = stopFrom + length / 10;
        m_fakeNow = start;
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        std::vector<QByteArray> replies;
        for (int pm25 = 0; pm25 <= 900; ++pm25)
            replies.push_back(testsupport::MeasurementReply(1, pm25, pm25 + 100));
        std::uint64_t state = 1;
        int pm25 = 300;
        const Clock::time_point warmUntil = start + record::Checks::WarmUp;
        for (Clock::time_point at = start; at < start + length; at += std::chrono::seconds(pollSeconds)) {
            if (at >= stopFrom && at < stopTo)
                continue;
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            pm25 = std::clamp(pm25 + int((state >> 33) % 41) - 20, 50, 900);
            m_fakeNow = at;
            m_session->bytesSent(Poll, at);
            m_session->bytesReceived(replies[std::size_t(pm25)], at + 5ms);
            // Every request is answered: the stop asked nothing, so it is no silence of the module,
            // and warm-up is only the half minute after the line opened.
            fed.push_back({at, pm25, at < warmUntil});
        }
        m_fakeNow = fed.back().at + 2s;
        QTRY_COMPARE_WITH_TIMEOUT(history.size(), fed.size(), Patience);
        checkStatistics(fed);

        child<QComboBox>("spanBox")->setCurrentIndex(span);
        child<QPushButton>("pauseButton")->click();
        child<QPushButton>("pauseButton")->click(); // a redraw now
        QChartView* trend = trendView();
        QTRY_VERIFY_WITH_TIMEOUT(!Pieces(trend, "PM2.5").isEmpty(), Patience);
        const QString resolution = trend->property("resolution").toString();
        const QStringList intervals = {"10 秒", "1 分钟", "10 分钟", "1 小时"};
        QCOMPARE(resolution.isEmpty(), tier < 0);
        if (tier >= 0)
            QVERIFY2(resolution.contains(intervals[tier]), qPrintable(resolution));

        // The columns as the trend lays them out, and what each should show.
        auto* timeAxis = qobject_cast<QCategoryAxis*>(trend->chart()->axes(Qt::Horizontal).value(0));
        const double beginMs = timeAxis->min(), endMs = timeAxis->max();
        const int columns = int(trend->chart()->plotArea().width());
        const double msPerColumn = (endMs - beginMs) / columns;
        const double newestMs = double(m_session->wallMs(fed.back().at));
        const int filled = std::clamp(int(std::ceil((newestMs - beginMs + 1) / msPerColumn)), 1, columns);
        const double startWallMs = double(m_session->wallMs(history.start()));
        const double beginHistoryMs = beginMs - startWallMs;
        // A time's column as the trend bounds them: each column ends at its share of the span.
        const Clock::time_point beginAt = fed.back().at - std::chrono::milliseconds(qint64(newestMs - beginMs));
        auto columnEnd = [&](int c) {
            return beginAt + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double, std::milli>(msPerColumn * (c + 1)));
        };
        auto columnOf = [&](Clock::time_point at) {
            int c = std::clamp(int(std::floor(std::chrono::duration<double, std::milli>(at - beginAt).count() /
                                              msPerColumn)),
                               0, filled - 1);
            while (c > 0 && at < columnEnd(c - 1))
                --c;
            while (c < filled - 1 && at >= columnEnd(c))
                ++c;
            return c;
        };
        std::map<int, std::pair<int, int>> expected; // column: lowest and highest PM2.5
        for (const Fed& f : fed) {
            int column = 0;
            if (tier >= 0) {
                // A tier's bucket goes where it starts.
                const auto interval = std::uint64_t(record::History::TierShapes[std::size_t(tier)].interval.count());
                const auto bucket = std::uint64_t(double(m_session->wallMs(f.at)) - startWallMs) / interval;
                if (double((bucket + 1) * interval) <= beginHistoryMs)
                    continue;
                column = std::clamp(int(std::floor((double(bucket * interval) - beginHistoryMs) / msPerColumn)), 0,
                                    filled - 1);
            } else if (f.at < beginAt) {
                continue;
            } else {
                column = columnOf(f.at);
            }
            auto [it, added] = expected.try_emplace(column, f.pm25, f.pm25);
            it->second.first = std::min(it->second.first, f.pm25);
            it->second.second = std::max(it->second.second, f.pm25);
        }
        const bool stopShown = tier >= 0 || m_session->wallMs(stopTo) > beginMs;
        for (const char* name : {"PM2.5", "PM10"}) {
            const int offset = QByteArray(name) == "PM10" ? 100 : 0;
            const QList<QLineSeries*> pieces = Pieces(trend, name);
            QCOMPARE(pieces.size(), stopShown ? 2 : 1);
            std::map<int, std::pair<double, double>> shown;
            for (QLineSeries* piece : pieces) {
                for (const QPointF& point : piece->points()) {
                    // A sample's own time, or the middle of a column.
                    const int column =
                        columnOf(beginAt + std::chrono::milliseconds(std::llround(point.x() - beginMs)));
                    auto [it, added] = shown.try_emplace(column, point.y(), point.y());
                    it->second.first = std::min(it->second.first, point.y());
                    it->second.second = std::max(it->second.second, point.y());
                }
            }
            QCOMPARE(shown.size(), expected.size());
            for (const auto& [column, extent] : expected) {
                QVERIFY2(shown.count(column), qPrintable(QStringLiteral("column %1").arg(column)));
                QCOMPARE(shown[column].first, (extent.first + offset) / 10.0);
                QCOMPARE(shown[column].second, (extent.second + offset) / 10.0);
            }
        }
    }

    // Round ticks and a margin: constant readings (a frozen module) lie inside the plot, not on its
    // frame; the minute's time ticks fall on whole multiples of five seconds, as many as fit.
    void axes() {
        for (int i = 0; i < 100; ++i)
            poll(413, 413);
        QChartView* trend = trendView();
        QTRY_VERIFY_WITH_TIMEOUT(Pieces(trend, "PM2.5").size() == 1, Patience);
        const auto [low, high] = ValueRange(trend);
        QVERIFY2(low < 41.3 && high > 41.3, qPrintable(QStringLiteral("%1..%2").arg(low).arg(high)));
        QCOMPARE(std::fmod(low * 10, 5), 0.0);
        auto* timeAxis = qobject_cast<QCategoryAxis*>(trend->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(timeAxis);
        const QStringList labels = timeAxis->categoriesLabels();
        QVERIFY2(labels.size() >= 3, qPrintable(labels.join(' ') + QString(" plot %1").arg(trend->chart()->plotArea().width())));
        for (const QString& label : labels) {
            QCOMPARE(label.size(), 8);
            QVERIFY2(label.endsWith('0') || label.endsWith('5'), qPrintable(label));
        }
    }

    void recordsToTheDocumentsFolder() {
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        poll(123, 456);
        auto* button = child<QPushButton>("recordButton");
        QCOMPARE(button->text(), QStringLiteral("开始记录"));
        button->click();
        QCOMPARE(button->text(), QStringLiteral("停止记录"));
        const QString folder = m_home.filePath("Documents/VT28C71 records");
        QVERIFY2(label("recordPath").startsWith(folder + "/vt28c71-"), qPrintable(label("recordPath")));
        poll(111, 222);
        poll(112, 223);
        const QString path = m_session->recordPath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), 7 + 2);

        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        child<QPushButton>("openFolderButton")->click();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});

        // Ctrl+R stops it.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(button->text(), QStringLiteral("开始记录"));
        QVERIFY(!m_session->isRecording());

        // The export holds the whole history, the one before the recording too.
        const QString exported = m_home.filePath("export.csv");
        answerFileDialog(exported);
        child<QPushButton>("exportButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(label("recordMessage").startsWith(QStringLiteral("已导出 3 条")), Patience);
        QFile exportFile(exported);
        QVERIFY(exportFile.open(QIODevice::ReadOnly));
        QCOMPARE(exportFile.readAll().count('\n'), 7 + 3);
    }

    // A run longer than the exchanges kept whole: the export writes those, and the file's '#' line and
    // the window say that the older ones are kept only as aggregates.
    void exportLeavesOutTheOldest() {
        const Clock::time_point start = m_session->history().start() + 1s;
        const std::size_t n = record::History::FullRows + 5;
        for (std::size_t i = 0; i < n; ++i)
            pollAt(start + std::chrono::milliseconds(50 * i), 123, 456);
        m_fakeNow = start + std::chrono::milliseconds(50 * n) + 2s;
        QTRY_COMPARE_WITH_TIMEOUT(m_session->history().size(), n, Patience);
        const QString exported = m_home.filePath("kept.csv");
        answerFileDialog(exported);
        child<QPushButton>("exportButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(label("recordMessage").startsWith(QStringLiteral("已导出 50000 条")), Patience);
        QVERIFY2(label("recordMessage").endsWith(QStringLiteral("；更早的 5 条只保留为趋势和统计的汇总")),
                 qPrintable(label("recordMessage")));
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 7 + 1 + qsizetype(record::History::FullRows) + 1);
        QVERIFY2(lines[7].startsWith("# ") && lines[7].endsWith("the 5 before them are kept only as the trend's "
                                                                "and the statistics' aggregates"),
                 lines[7].constData());
        QVERIFY2(lines[8].contains(",1.250,1,12.3,45.6,ok,"), lines[8].constData());
    }

    // In the window: Ctrl+click and Ctrl+right-click on the trend set the markers and show their
    // panel; "导出区间…" writes the exchanges between them; "添加参比…" and "对比…" compare the record
    // file being written against a reference, and say that one must be recorded first.
    void markersRangeAndReference() {
        const Clock::time_point start = m_session->history().start() + 1s;
        m_fakeNow = start;
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        for (int i = 0; i < 120; ++i)
            pollAt(start + std::chrono::seconds(i), 100 + i, 300);
        m_fakeNow = start + 122s;
        m_session->bytesSent(Poll, *m_fakeNow);
        child<QComboBox>("spanBox")->setCurrentIndex(3); // all
        QChartView* trend = trendView();
        QTRY_VERIFY_WITH_TIMEOUT(!Pieces(trend, "PM2.5").isEmpty(), Patience);
        auto* panel = m_window->findChild<QWidget*>("markerPanel");
        QVERIFY(panel && !panel->isVisible());
        // The plot as it is laid out at each click: the panel that appears takes room from it.
        auto at = [&](double share) {
            const QRectF plot = trend->chart()->plotArea();
            return trend->mapFromScene(QPointF(plot.left() + share * plot.width(), plot.center().y()));
        };
        const int height = trend->height();
        QTest::mouseClick(trend->viewport(), Qt::LeftButton, Qt::ControlModifier, at(0.2));
        QVERIFY(panel->isVisible());
        QTRY_VERIFY(trend->height() < height); // laid out again
        QTest::mouseClick(trend->viewport(), Qt::RightButton, Qt::ControlModifier, at(0.6));
        QVERIFY(label("markerTimes").contains(QStringLiteral("Δt = ")));
        const QString range = m_home.filePath("range.csv");
        answerFileDialog(range);
        child<QPushButton>("exportRangeButton")->click();
        QVERIFY2(label("markerMessage").contains(range), qPrintable(label("markerMessage")));
        QFile file(range);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qsizetype lines = file.readAll().count('\n') - 7;
        QVERIFY2(lines > 20 && lines < 100, qPrintable(QString::number(lines)));

        const QString reference = m_home.filePath("reference.csv");
        QFile referenceFile(reference);
        QVERIFY(referenceFile.open(QIODevice::WriteOnly));
        for (int m = -5; m < 60; ++m)
            referenceFile.write(QDateTime::fromMSecsSinceEpoch(m_session->wallMs(start) + m * 60'000LL)
                                    .toOffsetFromUtc(3600)
                                    .toString(Qt::ISODate)
                                    .toUtf8() +
                                ",12.5\n");
        referenceFile.close();
        QVERIFY(!child<QPushButton>("compareButton")->isEnabled());
        answerFileDialog(reference);
        child<QPushButton>("addReferenceButton")->click();
        QVERIFY2(label("recordMessage").startsWith(QStringLiteral("已添加参比")),
                 qPrintable(label("recordMessage")));
        // The unit in the window's words, not the command line's (whose hint names an option).
        QVERIFY2(label("recordMessage").contains(QStringLiteral("按 ug/m³ 读入")) &&
                     !label("recordMessage").contains(QStringLiteral("--unit")),
                 qPrintable(label("recordMessage")));
        child<QPushButton>("compareButton")->click();
        QVERIFY2(label("recordMessage").contains(QStringLiteral("开始记录")),
                 qPrintable(label("recordMessage")));
        child<QPushButton>("recordButton")->click();
        for (int i = 0; i < 5; ++i)
            pollAt(start + std::chrono::seconds(130 + i), 123, 456);
        child<QPushButton>("compareButton")->click();
        auto* view = m_window->findChild<QWidget*>("comparisonView");
        QVERIFY(view && view->isVisible());
        QVERIFY2(view->findChild<QLabel*>("comparisonSummary")
                     ->text()
                     .contains(QStringLiteral("参比 reference.csv")),
                 qPrintable(view->findChild<QLabel*>("comparisonSummary")->text()));
    }

    // The window says when the port is closed or its device went away, and when the link the port
    // was opened by leads to a device again; the history has a row for the loss and the return.
    // Hints have their whole text as tooltip.
    void lineState() {
        const QString link = m_home.filePath("sensor");
        QVERIFY(QFile::link("/dev/null", link));
        m_session->lineOpened(link, "9600,N,8,1");
        poll(123, 456);
        m_session->lineClosed(serial::LineEnd::Lost);
        QVERIFY(QFile::remove(link));
        QTRY_COMPARE_WITH_TIMEOUT(label("lineState"), QStringLiteral("设备已断开，串口已关闭"), Patience);
        QAbstractItemModel* model = child<QTableView>("historyTable")->model();
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, Patience);
        QCOMPARE(model->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("line-lost"));
        QVERIFY(QFile::link("/dev/null", link));
        QTRY_COMPARE_WITH_TIMEOUT(label("lineState"),
                                  QStringLiteral("设备已重新接入（/dev/null），按“打开串口”即可重新打开"), Patience);
        m_session->lineOpened(link, "9600,N,8,1");
        QTRY_COMPARE_WITH_TIMEOUT(label("lineState"), QString(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 3, Patience);
        QCOMPARE(model->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("line-back"));
        m_session->lineClosed(serial::LineEnd::Closed);
        QTRY_COMPARE_WITH_TIMEOUT(label("lineState"), QStringLiteral("串口已关闭"), Patience);
        const QModelIndex hint = model->index(0, 5);
        QCOMPARE(hint.data(Qt::ToolTipRole).toString(), hint.data().toString());
        QVERIFY(!hint.data().toString().isEmpty());
        QFile::remove(link);
    }

    // The folder chosen is where the records go, remembered for the next run; a note and the serial
    // number typed in go into the file; with no file manager "打开文件夹" shows the folder's path.
    void folderNotesAndOpening() {
        const QString chosen = m_home.filePath("chosen records");
        QVERIFY(QDir().mkpath(chosen));
        answerFileDialog(chosen);
        child<QPushButton>("chooseFolderButton")->click();
        QCOMPARE(QSettings("vt28c71", "vt28c71").value("record/folder").toString(), chosen);
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        child<QPushButton>("recordButton")->click();
        QVERIFY(m_session->isRecording());
        QCOMPARE(QFileInfo(m_session->recordPath()).absolutePath(), chosen);
        auto* note = m_window->findChild<QLineEdit*>("noteEdit");
        note->setText("SN-0001");
        child<QPushButton>("serialButton")->click();
        note->setText("inlet cleaned");
        child<QPushButton>("noteButton")->click();
        QVERIFY(note->text().isEmpty());
        poll(123, 456);
        child<QPushButton>("recordButton")->click();
        QFile file(m_session->recordPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(QRegularExpression(R"(\n# \S+ serial: SN-0001\n# \S+ note: inlet cleaned\n\S+,ok,)").match(text).hasMatch(),
                 qPrintable(text));
        // The offscreen platform has no file manager to open the folder with.
        child<QPushButton>("openFolderButton")->click();
        QVERIFY2(label("recordMessage").contains(chosen), qPrintable(label("recordMessage")));
        QSettings("vt28c71", "vt28c71").remove("record/folder");
    }

    // The documents folder cannot take the records (here it is a file): the message says so, the
    // window and the history go on.
    void folderNotWritable() {
        QFile blocker(m_home.filePath("Documents"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        child<QPushButton>("recordButton")->click();
        QVERIFY(!m_session->isRecording());
        QVERIFY2(label("recordMessage").startsWith(QStringLiteral("无法开始记录")),
                 qPrintable(label("recordMessage")));
        QVERIFY(label("recordMessage").contains(m_home.filePath("Documents")));
        auto* box = m_window->findChild<QMessageBox*>("recordMessageBox");
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(child<QPushButton>("recordButton")->text(), QStringLiteral("开始记录"));
        // No file was made: none is shown, and there is no folder of it to open.
        QCOMPARE(label("recordPath"), QStringLiteral("（未记录）"));
        QVERIFY(!child<QPushButton>("openFolderButton")->isEnabled());
        poll(123, 456);
        QTRY_COMPARE_WITH_TIMEOUT(label("count-ok"), QStringLiteral("1"), Patience);
    }

    // The disk fills up while recording (here: the process may write no more than 2 KiB to a file):
    // the recording stops, the window says why, and the figures and the history go on.
    void writeFailsWhileRecording() {
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        child<QPushButton>("recordButton")->click();
        QVERIFY(m_session->isRecording());
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 2048;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        for (int i = 0; i < 30; ++i)
            poll(123, 456);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
        QVERIFY(!m_session->isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(label("recordMessage").startsWith(QStringLiteral("记录已停止")), Patience);
        QVERIFY2(label("recordMessage").contains("large", Qt::CaseInsensitive),
                 qPrintable(label("recordMessage")));
        QVERIFY(m_window->findChild<QMessageBox*>("recordMessageBox"));
        QCOMPARE(child<QPushButton>("recordButton")->text(), QStringLiteral("开始记录"));
        poll(123, 456);
        QTRY_COMPARE_WITH_TIMEOUT(label("count-ok"), QStringLiteral("31"), Patience);
    }

    // Each module (port and address) apart: polled in turn on a bus, or one after the other as when
    // the main window's address is changed during a run. With one module the window is as without
    // modules: no selector, the lines named by their readings alone.
    void modulesApart_data() {
        QTest::addColumn<QList<int>>("addresses"); // of the polls, in order
        QTest::newRow("one module") << QList<int>{1, 1, 1, 1};
        QTest::newRow("address changed") << QList<int>{1, 1, 1, 7, 7};
        QTest::newRow("four on a bus") << QList<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    }
    void modulesApart() {
        QFETCH(QList<int>, addresses);
        Clock::time_point at = Clock::now();
        m_fakeNow = at;
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        std::map<int, std::pair<int, int>> polls; // address: polls, last PM2.5
        for (const int address : addresses) {
            at += 200ms;
            const int pm25 = 100 * address + polls[address].first;
            pollModuleAt(at, address, pm25, pm25 + 300);
            polls[address] = {polls[address].first + 1, pm25};
        }
        QTRY_COMPARE_WITH_TIMEOUT(label("requests"), QString::number(addresses.size()), Patience);
        auto* modules = child<QComboBox>("moduleBox");
        auto* tabs = child<QTabWidget>("sideTabs");
        const bool several = polls.size() > 1;
        QCOMPARE(modules->isVisible(), several);
        QCOMPARE(tabs->count(), several ? 2 : 1);
        if (!several) {
            QCOMPARE(drawnSeries(), (QSet<QString>{"PM2.5", "PM10"}));
            return;
        }
        QCOMPARE(modules->count(), int(polls.size()) + 1);
        QCOMPARE(modules->itemText(0), QStringLiteral("全部模块"));
        QSet<QString> expected;
        for (const auto& [address, figures] : polls) {
            const QString name = QStringLiteral("/dev/pts/9 地址 %1").arg(address);
            expected << name + " PM2.5" << name + " PM10";
        }
        // All modules: a pair of lines each, the line's counts.
        QCOMPARE(drawnSeries(), expected);
        QCOMPARE(label("count-ok"), QString::number(addresses.size()));
        int index = 1;
        for (const auto& [address, figures] : polls) {
            QCOMPARE(modules->itemText(index), QStringLiteral("/dev/pts/9 地址 %1").arg(address));
            modules->setCurrentIndex(index++);
            QCOMPARE(label("count-ok"), QString::number(figures.first));
            QCOMPARE(label("pm2_5-last"), QString::number(figures.second / 10.0, 'f', 1));
            const QString name = QStringLiteral("/dev/pts/9 地址 %1").arg(address);
            QCOMPARE(drawnSeries(), (QSet<QString>{name + " PM2.5", name + " PM10"}));
            // The module's own line: its readings only.
            for (QAbstractSeries* series : trendView()->chart()->series()) {
                auto* line = qobject_cast<QLineSeries*>(series);
                if (line && line->name() == name + " PM2.5") {
                    for (const QPointF& point : line->points())
                        QVERIFY2(int(point.y()) / 10 == address, qPrintable(QString::number(point.y())));
                }
            }
        }
        modules->setCurrentIndex(0);
        QCOMPARE(drawnSeries(), expected);
        // A module that comes later joins the list; the one chosen stays chosen.
        modules->setCurrentIndex(1);
        pollModuleAt(at + 200ms, 99, 990, 1990);
        QTRY_COMPARE_WITH_TIMEOUT(modules->count(), int(polls.size()) + 2, Patience);
        QCOMPARE(modules->currentText(), QStringLiteral("/dev/pts/9 地址 %1").arg(polls.begin()->first));
    }

    // The modules compared round by round: each one's deviation from the median of the others, and
    // the check "spread" warning for the one that stays outside the allowance for a minute.
    void spreadBetweenModules() {
        Clock::time_point at = Clock::now();
        m_fakeNow = at;
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        for (int round = 0; round < 72; ++round, at += 1s) {
            pollModuleAt(at, 1, 100, 200);
            pollModuleAt(at + 100ms, 2, 120, 220);
            pollModuleAt(at + 200ms, 3, 300, 350);
        }
        auto* table = child<QTableWidget>("spreadTable");
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 3, Patience);
        auto cell = [table](int row, int column) { return table->item(row, column)->text(); };
        // PM2.5 of module 3: 30.0 against the median 11.0 of 10.0 and 12.0.
        QCOMPARE(cell(2, 1), QStringLiteral("+19.0 (+172.7 %)"));
        QCOMPARE(cell(0, 1), QStringLiteral("-11.0 (-52.4 %)"));
        QCOMPARE(cell(1, 2), QStringLiteral("-5.5 (-20.0 %)"));
        QCOMPARE(cell(2, 4), QStringLiteral("警告，1 次"));
        QCOMPARE(cell(0, 4), QStringLiteral("通过"));
        QCOMPARE(cell(0, 0), QStringLiteral("/dev/pts/9 地址 1"));
        QVERIFY2(label("spreadRound").contains(QStringLiteral("PM2.5 10.0–30.0")), qPrintable(label("spreadRound")));
        QVERIFY2(label("spreadRound").contains(QStringLiteral("71 轮")), qPrintable(label("spreadRound")));
    }

    // Over a span drawn from a tier, several modules are drawn as each one's mean per column (their
    // extents would be bands): a module alternating between 10.0 and 20.0 is a line at 15.0.
    void severalModulesMeansFromATier() {
        Clock::time_point at = m_session->history().start() + 1s;
        m_fakeNow = at;
        m_session->lineOpened("/dev/pts/9", "9600,N,8,1");
        for (int i = 0; i < 6 * 24 * 900; ++i, at += 4s) { // 6 days: older than the samples kept
            pollModuleAt(at, 1, 100, 200);
            pollModuleAt(at + 1s, 1, 200, 300);
            pollModuleAt(at + 2s, 2, 300, 400);
        }
        child<QComboBox>("spanBox")->setCurrentIndex(3); // all
        QChartView* trend = trendView();
        QTRY_VERIFY_WITH_TIMEOUT(!Pieces(trend, "/dev/pts/9 地址 1 PM2.5").isEmpty(), Patience);
        QVERIFY(!trend->property("resolution").toString().isEmpty());
        const std::pair<const char*, double> lines[] = {{"/dev/pts/9 地址 1 PM2.5", 15.0},
                                                        {"/dev/pts/9 地址 1 PM10", 25.0},
                                                        {"/dev/pts/9 地址 2 PM2.5", 30.0}};
        for (const auto& [name, level] : lines) {
            for (QLineSeries* piece : Pieces(trend, name)) {
                for (const QPointF& point : piece->points())
                    QCOMPARE(point.y(), level);
            }
        }
    }
};

QTEST_MAIN(TestRecordWindow)
#include "tst_recordwindow.moc"
