#pragma once

#include <cstdint>

#include <QObject>
#include <QString>

#include "controller/mainview.h"
#include "protocol/requestframe.h"
#include "serial/serialport.h"

namespace controller {

// The program's state and one operation per event of the window, the timer and the serial
// component. Everything runs on the one user-interface thread; each operation runs to its end.
class frmMain : public QObject {
    Q_OBJECT
public:
    // Neither is owned; both outlive the controller. OnComm of the port is connected here.
    frmMain(MainView& view, serial::SerialPort& port, QObject* parent = nullptr);

    // Events.
    void Form_Load();          // start-up
    void comDoOnce_Click();    // single read
    void cmdOneM_Click();      // cyclic start
    void cmdStopOnce_Click();  // cyclic stop
    void Timer2_Timer();       // cyclic tick
    void cmdReadAdd_Click();   // read address
    void cmdChangeID_Click();  // change address
    void Combo1_Click();       // port selection
    void Combo2_Click();       // baud selection
    void cmdCom_Click();       // open button
    void Command1_Click();     // close button
    void MSComm1_OnComm();     // receive handler

    // Fields, readable for the window and for tests.
    std::int16_t CommNum = 0;
    std::int16_t CommRate = 0;
    std::int32_t HiByte = 0;
    std::uint8_t LoByte = 0;
    std::int16_t CmdMode = 0;
    std::int16_t RecThreshold = 0;
    QString SendText;
    bool PollEnabled = false;
    std::int32_t RecCount = 0;

private:
    void Crc16(const protocol::RequestFrame& cmdstring, std::int16_t j);
    static QString FormatHex(std::uint8_t bb);
    serial::Status OpenOnComm();

    MainView& m_view;
    serial::SerialPort& m_port;
};

} // namespace controller
