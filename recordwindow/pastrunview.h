#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "record/pastrecord.h"
#include "recordwindow/rangesource.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace recordwindow {

class MarkerPanel;
class ModulePanel;
class PastHistoryModel;
class TrendView;

// A past run: a record file read into its own trend, statistics, checks and history, with the live
// run's texts. The file is read in a worker thread behind a progress bar that can be cancelled, so
// the window stays responsive however large it is; what the file holds that is not as it should be
// is said below the trend. A file that grows while open (a running log) can be followed.
class PastRunView : public QWidget, public RangeSource {
    Q_DECLARE_TR_FUNCTIONS(PastRunView)

public:
    // ended: the file could not be shown (no record, cannot be read, the reading cancelled), with
    // the message that says so; the view is of no use after it.
    using Ended = std::function<void(PastRunView* view, const QString& message)>;
    PastRunView(const QString& path, Ended ended, QWidget* parent = nullptr);
    ~PastRunView() override;

    const QString& path() const { return m_path; }
    bool loading() const { return m_worker.joinable(); }
    // Stops the reading; the view ends (ended is called).
    void cancel();
    // The run, once read (nullptr while loading).
    const record::PastRecord* run() const { return m_loaded ? m_run.get() : nullptr; }
    // Reads the lines a growing file has gained and shows them (what following does each second).
    void readNewLines();

    bool writeRange(qint64 beginMs, qint64 endMs, const QString& path, QString& error) const override;

    // Lines read per slice when following: a small part of what the window can do in 50 ms.
    static constexpr std::size_t FollowSliceLines = 20'000;

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildLoading();
    void sayTexts();
    void buildRun();
    // The modules' selector, the figures and checks, the page comparing the modules.
    void showModules();
    void poll();
    void finishLoading();
    void showRun();
    // What the file holds that is not as it should be, in words.
    QString problems() const;
    QString notShownMessage() const;

    QString m_path;
    Ended m_ended;
    std::unique_ptr<record::PastRecord> m_run;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::atomic<qint64> m_read{0};
    bool m_opened = false;
    bool m_loaded = false;
    qint64 m_size = 0;     // when the reading began
    qint64 m_seenSize = 0; // when it ended, or the follower last read
    QTimer m_poll;
    std::uint64_t m_shownGeneration = ~std::uint64_t(0);
    bool m_shownStopped = false;

    QWidget* m_loadingPage = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadingWhat = nullptr;
    QPushButton* m_cancelButton = nullptr;
    TrendView* m_trend = nullptr;
    MarkerPanel* m_markers = nullptr;
    ModulePanel* m_modules = nullptr;
    PastHistoryModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_message = nullptr;
    QCheckBox* m_follow = nullptr;
};

} // namespace recordwindow
