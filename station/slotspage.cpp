#include "station/slotspage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace station {

namespace {

enum Column { PortColumn, AddressColumn, SerialColumn, ColumnCount };
constexpr int DefaultSlots = 8;
constexpr int MostSlots = 64;
// Serial numbers are text for the log and file names; longer than this is no label's number.
constexpr int LongestSerial = 64;

} // namespace

SlotsPage::SlotsPage(QWidget* parent)
    : QWidget(parent), m_count(new QSpinBox(this)), m_table(new QTableWidget(0, ColumnCount, this)),
      m_countCaption(new QLabel(this)), m_hint(new QLabel(this)) {
    m_count->setObjectName(QStringLiteral("slotCount"));
    m_count->setRange(1, MostSlots);
    m_table->setObjectName(QStringLiteral("slots"));
    m_table->horizontalHeader()->setSectionResizeMode(SerialColumn, QHeaderView::Stretch);
    auto* top = new QHBoxLayout;
    top->addWidget(m_countCaption);
    top->addWidget(m_count);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_hint);
    layout->addWidget(m_table, 1);
    connect(m_count, &QSpinBox::valueChanged, this, &SlotsPage::setSlotCount);
    m_count->setValue(DefaultSlots);
    retranslate();
}

void SlotsPage::retranslate() {
    m_table->setHorizontalHeaderLabels({tr("端口"), tr("地址"), tr("序列号")});
    m_countCaption->setText(tr("槽位数"));
    m_hint->setText(tr("扫描或输入每个模块的序列号，回车后转到下一个槽位。测试本身尚未包括在此页中。"));
    for (int row = 0; row < m_table->rowCount(); ++row)
        serialField(row)->setPlaceholderText(SerialPlaceholder());
}

void SlotsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

QString SlotsPage::SerialPlaceholder() {
    return tr("扫描序列号");
}

int SlotsPage::slotCount() const {
    return m_table->rowCount();
}

void SlotsPage::setSlotCount(int count) {
    const int before = m_table->rowCount();
    m_table->setRowCount(count);
    for (int row = before; row < count; ++row) {
        addRow(row);
    }
    if (m_count->value() != count) {
        m_count->setValue(count);
    }
}

void SlotsPage::addRow(int row) {
    m_table->setItem(row, PortColumn, new QTableWidgetItem(QStringLiteral("COM1")));
    m_table->setItem(row, AddressColumn, new QTableWidgetItem(QString::number(row + 1)));
    auto* field = new QLineEdit(m_table);
    field->setObjectName(QStringLiteral("serial%1").arg(row));
    field->setMaxLength(LongestSerial);
    field->setPlaceholderText(SerialPlaceholder());
    m_table->setCellWidget(row, SerialColumn, field);
    connect(field, &QLineEdit::returnPressed, this, [this, row] { entered(row); });
}

void SlotsPage::setAddresses(const QString& port, const QList<int>& addresses) {
    if (addresses.isEmpty()) {
        return;
    }
    setSlotCount(static_cast<int>(addresses.size()));
    for (int row = 0; row < addresses.size(); ++row) {
        m_table->item(row, PortColumn)->setText(port);
        m_table->item(row, AddressColumn)->setText(QString::number(addresses.at(row)));
    }
}

QString SlotsPage::port(int slot) const {
    return m_table->item(slot, PortColumn)->text();
}

int SlotsPage::address(int slot) const {
    return m_table->item(slot, AddressColumn)->text().toInt();
}

QString SlotsPage::serial(int slot) const {
    return serialField(slot)->text().trimmed();
}

QLineEdit* SlotsPage::serialField(int slot) const {
    return qobject_cast<QLineEdit*>(m_table->cellWidget(slot, SerialColumn));
}

void SlotsPage::entered(int slot) {
    emit serialEntered(slot, serial(slot));
    if (slot + 1 < m_table->rowCount()) {
        serialField(slot + 1)->setFocus(Qt::OtherFocusReason);
        m_table->scrollToItem(m_table->item(slot + 1, PortColumn));
    }
}

} // namespace station
