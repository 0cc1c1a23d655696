#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace station {

// The slots of a batch: one row per module, with its port and address and the serial number typed
// or scanned. A barcode scanner types the number and Enter, which moves on to the next slot.
class SlotsPage : public QWidget {
    Q_OBJECT
public:
    explicit SlotsPage(QWidget* parent = nullptr);

    int slotCount() const;
    void setSlotCount(int count);
    // Fills the slots with the port and these addresses, in order (one slot each).
    void setAddresses(const QString& port, const QList<int>& addresses);
    QString port(int slot) const;
    int address(int slot) const;
    QString serial(int slot) const;
    QLineEdit* serialField(int slot) const;

signals:
    void serialEntered(int slot, const QString& serial);

protected:
    void changeEvent(QEvent* event) override;

private:
    static QString SerialPlaceholder();
    void retranslate();
    void addRow(int row);
    void entered(int slot);

    QSpinBox* m_count;
    QTableWidget* m_table;
    QLabel* m_countCaption;
    QLabel* m_hint;
};

} // namespace station
