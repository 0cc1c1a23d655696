#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "master/assigner.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace station {

// The 编址 page: fresh modules, connected one at a time, get the next free addresses through the
// same assigner as `vt28c71 assign`; the new address is shown large enough to copy onto the label.
class AddressingPage : public QWidget {
    Q_OBJECT
public:
    explicit AddressingPage(QWidget* parent = nullptr);
    ~AddressingPage() override;

    // Where the station's log lives (the window's setting, or --station-dir).
    void setStationDirectory(const QString& directory) { m_directory = directory; }
    void setStationName(const QString& name);
    // The station and operator as typed, for the log's lines.
    QString stationName() const;
    QString operatorName() const;
    bool running() const { return m_running; }
    // The port typed or chosen, as the assigner opens it.
    QString port() const;
    // The addresses given while the window is open, in the order given.
    const QList<int>& givenThisSession() const { return m_session; }

public slots:
    void start();
    void stop();

signals:
    void addressGiven(const QString& port, int address);
    // After each module's turn, what came of it (shown on the page by then).
    void stepDone(const master::AssignStep& step);
    void runningChanged(bool running);

protected:
    void changeEvent(QEvent* event) override;

private:
    QList<QWidget*> fields() const;
    void retranslate();
    void setState(std::function<QString()> text);
    void run();
    void show(const master::AssignStep& step);
    static QString faultText(const master::AssignStep& step);
    void setRunning(bool running);
    void refreshGiven();

    QComboBox* m_port;
    QComboBox* m_baud;
    QSpinBox* m_start;
    QLineEdit* m_stationName;
    QLineEdit* m_operatorName;
    QPushButton* m_startButton;
    QPushButton* m_stopButton;
    QLabel* m_address;
    QLabel* m_state;
    QListWidget* m_given;
    QFormLayout* m_form;
    QLabel* m_givenCaption;
    QLabel* m_addressCaption;
    std::function<QString()> m_stateText;

    QString m_directory;
    std::unique_ptr<master::Session> m_line;
    std::unique_ptr<master::StationLog> m_log;
    std::unique_ptr<master::Assigner> m_assigner;
    QList<int> m_session;
    bool m_running = false;
};

} // namespace station
