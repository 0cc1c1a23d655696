#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace station {

class AddressingPage;
class SlotsPage;

// The test station's window: addressing fresh modules, and the slots of a batch.
class StationWindow : public QMainWindow {
    Q_OBJECT
public:
    // stationDirectory: the folder given on the command line; empty: the one chosen last in the
    // window ("工位文件夹…", remembered), else the documents folder's "VT28C71 station".
    explicit StationWindow(const QString& stationDirectory, QWidget* parent = nullptr);

    // The folder the log, the reports and the records go to.
    QString stationDirectory() const { return m_directory; }
    // Takes another folder for what comes next (refused while addressing or a test runs); the
    // choice is remembered for the next start.
    bool setStationDirectory(const QString& directory);

    AddressingPage* addressing() const { return m_addressing; }
    SlotsPage* batchSlots() const { return m_slots; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void useDirectory(const QString& directory);
    void showDirectory();
    void chooseDirectory();
    QTabWidget* m_tabs;
    AddressingPage* m_addressing;
    SlotsPage* m_slots;
    QMenu* m_stationMenu = nullptr;
    QAction* m_chooseDirectory = nullptr;
    QLabel* m_directoryLabel = nullptr;
    QString m_directory;
    bool m_closeWanted = false;
};

} // namespace station
