#pragma once

#include <optional>

#include <QDialog>

#include "ui/portoptions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace ui {

// "串口选项…": the echo and the RS-485 mode of one device, opened from the main window's context
// menu. refusal: why the driver refused the RS-485 mode at the last open, said in the dialog.
class PortOptionsDialog : public QDialog {
    Q_OBJECT
public:
    PortOptionsDialog(const QString& device, const PortOptions& options,
                      const std::optional<QString>& refusal, QWidget* parent = nullptr);

    PortOptions options() const;

private:
    void updateRs485Fields();

    QComboBox* m_echo;
    QCheckBox* m_rs485;
    QSpinBox* m_rtsBefore;
    QSpinBox* m_rtsAfter;
    QComboBox* m_rtsActive;
};

} // namespace ui
