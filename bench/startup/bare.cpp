// The peer of the start-up benchmark: a bare Qt window of the tool's size with a handful of the
// same kinds of widgets and no serial port, reporting its first paint like the tool's build.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "bench/common/firstpaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("VT28C71-DS粉尘传感器PM2.5及PM1.0测试软件"));
    window.setFixedSize(607, 371); // the tool's client area, 9105 x 5565 twips at 15 twips a pixel

    auto* serial = new QGroupBox(QStringLiteral("串口设置"), &window);
    serial->setGeometry(8, 8, 161, 353);
    auto* port = new QComboBox(serial);
    port->setGeometry(72, 16, 57, 20);
    for (int i = 1; i <= 25; ++i)
        port->addItem(QStringLiteral("COM%1").arg(i));
    (new QLabel(QStringLiteral("串口号"), serial))->setGeometry(24, 16, 48, 17);
    (new QPushButton(QStringLiteral("打开串口"), serial))->setGeometry(8, 144, 65, 25);
    (new QPlainTextEdit(serial))->setGeometry(8, 232, 145, 65);

    auto* modbus = new QGroupBox(QStringLiteral("MODBUS设置"), &window);
    modbus->setGeometry(176, 8, 425, 65);
    (new QLabel(QStringLiteral("设备地址"), modbus))->setGeometry(8, 24, 57, 17);
    (new QLineEdit(QStringLiteral("1"), modbus))->setGeometry(56, 24, 33, 18);

    auto* values = new QGroupBox(QStringLiteral("数据及参数查询"), &window);
    values->setGeometry(176, 152, 425, 209);
    (new QLabel(QStringLiteral("PM2.5浓度"), values))->setGeometry(16, 40, 93, 20);
    (new QLineEdit(QStringLiteral("0"), values))->setGeometry(104, 40, 67, 18);
    (new QPushButton(QStringLiteral("单次"), values))->setGeometry(176, 152, 65, 25);

    new bench::FirstPaintReporter(&window);
    window.show();
    return app.exec();
}
