#pragma once

#include <functional>
#include <memory>
#include <variant>

#include <QTimer>
#include <QCoreApplication>
#include <QWidget>

#include "app/saidtexts.h"
#include "record/historyexport.h"
#include "record/session.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace recordwindow {

class HistoryModel;
class LiveRangeSource;
class MarkerPanel;
class ModulePanel;
class ReferenceTools;
class RunSwitch;
class TrendView;

// "测量记录": the trend, the statistics and checks, and the exchange history of the session, with the
// recording to a file and the export. It only looks at the session (once a second while it is shown,
// not at all while hidden); closing it hides it and stops nothing. With two modules or more (port and
// address) a selector shows one module's figures and trend, or all of them, and a page compares them.
class RecordWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(RecordWindow)

public:
    // beside: the main window, which the record window opens next to.
    RecordWindow(record::Session& session, QWidget* beside);
    ~RecordWindow() override;

    // Takes in what the session has gained: the figures always, the trend unless paused.
    void refresh();

    // Starts or stops the recording (Ctrl+R, "开始记录" / "停止记录").
    void toggleRecording();
    // Starts writing the history to path, a slice per turn of the event loop; false when the file
    // cannot be made (the message says why).
    bool exportTo(const QString& path);
    bool exporting() const { return m_export != nullptr; }
    // The live run and the record files opened beside it.
    RunSwitch* runs() const { return m_runs; }
    // Saves the trend as a PNG picture, with the window's title, the port and the time range above it.
    bool saveTrendPicture(const QString& path);
    // The folder new record files go to: the one chosen last ("文件夹…", remembered), else the
    // documents folder's "VT28C71 records".
    static QString RecordFolder();
    static void SetRecordFolder(const QString& folder);

    // Once a second: live enough for readings that move over minutes, and a small cost beside the
    // polling (each look repaints the trend, the history and the figures that changed).
    static constexpr int RefreshMs = 1000;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    // The record file, its folder and the line's state; the note to write into the record.
    QHBoxLayout* buildFileRow();
    QHBoxLayout* buildNotesRow();
    // The switch between the live run (its bar and views) and the record files opened.
    QWidget* buildRunSwitch(QHBoxLayout* liveBar, QWidget* liveRun);
    void placeBesideMainWindow();
    void showRecordState();
    // The message under the window's rows; warn() also shows it in a box and in red.
    void tell(std::function<QString()> text);
    void warn(std::function<QString()> text);
    // The selector's modules as the session has them now; the figures and the trend of the choice.
    void showModules();
    void exportStep();
    void chooseExport();
    void choosePicture();
    void chooseFolder();
    void openFolder();
    void addNote(const QString& kind);
    qint64 wallMs(record::Clock::time_point at) const;
    // The live run's record file, for the comparison; why there is none.
    std::variant<QStringList, QString> liveRecordFiles() const;

    record::Session& m_session;
    QWidget* m_beside;
    bool m_placed = false;
    QTimer m_refresh;
    std::uint64_t m_shownGeneration = ~std::uint64_t(0);
    bool m_wasRecording = false;
    bool m_trendStale = true;

    TrendView* m_trend = nullptr;
    MarkerPanel* m_markers = nullptr;
    std::unique_ptr<LiveRangeSource> m_range;
    ReferenceTools* m_reference = nullptr;
    ModulePanel* m_modules = nullptr;
    HistoryModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QComboBox* m_span = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_record = nullptr;
    QLabel* m_recordPath = nullptr;
    QPushButton* m_openFolder = nullptr;
    QLabel* m_lineState = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_message = nullptr;
    std::function<QString()> m_messageText;
    app::SaidTexts m_texts;
    RunSwitch* m_runs = nullptr;

    record::LocalTimeText m_time;
    std::unique_ptr<record::HistoryExport> m_export;
    QString m_exportPath;
    QTimer m_exportTimer;
};

} // namespace recordwindow
