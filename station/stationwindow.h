#pragma once

#include <QMainWindow>

class QTabWidget;

namespace station {

class AddressingPage;
class SlotsPage;

// The test station's window: addressing fresh modules, and the slots of a batch.
class StationWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit StationWindow(const QString& stationDirectory, QWidget* parent = nullptr);

    AddressingPage* addressing() const { return m_addressing; }
    SlotsPage* batchSlots() const { return m_slots; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QTabWidget* m_tabs;
    AddressingPage* m_addressing;
    SlotsPage* m_slots;
    bool m_closeWanted = false;
};

} // namespace station
