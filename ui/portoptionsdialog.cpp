/*
 * Shows one device's settings in a form and hands back what was chosen. The constructor fills the
 * controls from the options it is given, and options() reads them into a new value; nothing is
 * stored or applied here, so the caller does that once the dialog is accepted. The combo boxes
 * carry their values as item data, which keeps the result independent of the translated labels.
 */
#include "ui/portoptionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ui {

namespace {

QSpinBox* DelayBox(int value, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    // The range comes before the value: a new spin box ends at 99, so a delay of 250 set first
    // would be cut to 99.
    box->setRange(0, 1000);
    box->setSuffix(QStringLiteral(" ms"));
    box->setValue(value);
    return box;
}

} // namespace

PortOptionsDialog::PortOptionsDialog(const QString& device, const PortOptions& options,
                                     const std::optional<QString>& refusal, QWidget* parent)
    : QDialog(parent), m_echo(new QComboBox(this)), m_rs485(new QCheckBox(tr("RS-485 模式（由 RTS 切换收发方向）"), this)),
      m_rtsBefore(DelayBox(options.rs485.delayBeforeMs, this)),
      m_rtsAfter(DelayBox(options.rs485.delayAfterMs, this)), m_rtsActive(new QComboBox(this)) {
    setWindowTitle(tr("串口选项"));
    setObjectName(QStringLiteral("dlgPortOptions"));
    auto* layout = new QVBoxLayout(this);
    auto* deviceLabel = new QLabel(tr("设备：%1").arg(device), this);
    layout->addWidget(deviceLabel);

    auto* form = new QFormLayout;
    m_echo->addItem(tr("关闭（线路没有回显）"), QVariant::fromValue(int(serial::EchoMode::Off)));
    m_echo->addItem(tr("开启（每个请求都有回显）"), QVariant::fromValue(int(serial::EchoMode::On)));
    m_echo->addItem(tr("自动（首次读取时识别）"), QVariant::fromValue(int(serial::EchoMode::Auto)));
    // Looked up by the stored int, so the items can be reordered without changing which mode is
    // selected.
    m_echo->setCurrentIndex(m_echo->findData(int(options.echo)));
    m_echo->setObjectName(QStringLiteral("cboEcho"));
    form->addRow(tr("回显："), m_echo);
    m_rs485->setChecked(options.rs485.enabled);
    m_rs485->setObjectName(QStringLiteral("chkRs485"));
    form->addRow(m_rs485);
    form->addRow(tr("发送前 RTS："), m_rtsBefore);
    form->addRow(tr("发送后 RTS："), m_rtsAfter);
    m_rtsActive->addItem(tr("高电平"), true);
    m_rtsActive->addItem(tr("低电平"), false);
    // Relies on the high item having been added first, as index 0.
    m_rtsActive->setCurrentIndex(options.rs485.rtsActiveHigh ? 0 : 1);
    form->addRow(tr("发送时 RTS："), m_rtsActive);
    layout->addLayout(form);

    auto* status = new QLabel(this);
    status->setObjectName(QStringLiteral("lblRs485Status"));
    status->setWordWrap(true);
    // Only the presence of a refusal decides; one with an empty reason is still reported.
    if (refusal) {
        status->setText(tr("驱动程序拒绝了 RS-485 模式：%1").arg(*refusal));
    } else {
        status->setText(tr("更改在下次打开串口时生效。"));
    }
    layout->addWidget(status);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_rs485, &QCheckBox::toggled, this, &PortOptionsDialog::updateRs485Fields);
    // The box was set before the signal was connected, so the fields' first state needs this
    // direct call.
    updateRs485Fields();
}

// Disabling leaves the values in place, so options() still returns the delays and the RTS level
// while RS-485 is off, and they are there when it is switched on again.
void PortOptionsDialog::updateRs485Fields() {
    for (QWidget* field : {static_cast<QWidget*>(m_rtsBefore), static_cast<QWidget*>(m_rtsAfter),
                           static_cast<QWidget*>(m_rtsActive)}) {
        field->setEnabled(m_rs485->isChecked());
    }
}

PortOptions PortOptionsDialog::options() const {
    PortOptions options;
    options.echo = static_cast<serial::EchoMode>(m_echo->currentData().toInt());
    options.rs485.enabled = m_rs485->isChecked();
    options.rs485.delayBeforeMs = m_rtsBefore->value();
    options.rs485.delayAfterMs = m_rtsAfter->value();
    options.rs485.rtsActiveHigh = m_rtsActive->currentData().toBool();
    return options;
}

} // namespace ui
