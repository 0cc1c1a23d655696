#pragma once

#include <functional>
#include <memory>

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QTimer>
#include <QWidget>

#include "app/saidtexts.h"
#include "master/batchtest.h"
#include "report/batchreport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace station {

// The batch test: one row per module with its port and address and the serial number typed or
// scanned (a barcode scanner types the number and Enter, which moves on to the next slot), the live
// readings, the time left and the verdict, large and coloured. Start tests every slot at once, Stop
// ends them, a row's button tests that slot again. The polling runs on the ports' own threads.
class SlotsPage : public QWidget {
    Q_OBJECT
public:
    explicit SlotsPage(QWidget* parent = nullptr);
    ~SlotsPage() override;

    int slotCount() const;
    void setSlotCount(int count);
    // Fills the slots with the port and these addresses, in order (one slot each).
    void setAddresses(const QString& port, const QList<int>& addresses);
    QString port(int slot) const;
    int address(int slot) const;
    QString serial(int slot) const;
    QLineEdit* serialField(int slot) const;
    // What the verdict cell of a slot says ("通过", "失败：frozen", ...).
    QString verdictText(int slot) const;

    // Where the log, the reports and the records go (the window's setting, or --station-dir).
    void setStationDirectory(const QString& directory) { m_directory = directory; }
    // Who tests: asked at each start, for the log and the reports.
    void setTester(std::function<std::pair<QString, QString>()> stationAndOperator) {
        m_tester = std::move(stationAndOperator);
    }
    bool running() const { return m_batch && m_batch->running(); }

public slots:
    void start();
    void stop();
    void retest(int slot);

signals:
    void serialEntered(int slot, const QString& serial);
    // Every unit of the run has its verdict, its report and its line in the log.
    void batchDone();
    void runningChanged(bool running);

protected:
    void changeEvent(QEvent* event) override;

private:
    // A row's own words: the serial number's hint, the retest button.
    void sayRow(int row);
    void tell(std::function<QString()> text);
    void addRow(int row);
    void entered(int slot);
    bool prepare();
    void showProgress(int slot, const master::SlotProgress& progress);
    void showVerdict(const report::JudgedUnit& unit);
    void finished(const QList<master::SlotOutcome>& outcomes);
    // The verdict cell, kept as how to say it.
    void setState(int slot, std::function<QString()> text, const QString& colour);
    void setRunning(bool running);
    void tick();

    QSpinBox* m_count;
    QComboBox* m_baud;
    QLineEdit* m_plan;
    QComboBox* m_reference;
    QLineEdit* m_referenceValue;
    QPushButton* m_startButton;
    QPushButton* m_stopButton;
    QLabel* m_message;
    QTableWidget* m_table;

    QString m_directory;
    std::function<std::pair<QString, QString>()> m_tester;
    std::unique_ptr<master::BatchTest> m_batch;
    // Per slot under test: when its warm-up and its test time end, for the time left between polls
    // (a silent module is asked seldom).
    struct Deadlines {
        QDeadlineTimer warmUp;
        QDeadlineTimer test;
    };
    QMap<int, Deadlines> m_deadlines;
    QTimer* m_ticker;
    report::BatchJudging m_judging;
    app::SaidTexts m_texts;
    std::function<QString()> m_messageText;
    QHash<int, std::function<QString()>> m_stateTexts;
};

} // namespace station
