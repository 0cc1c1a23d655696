#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "controller/mainview.h"
#include "protocol/requestframe.h"
#include "serial/serialport.h"

namespace controller {

// The program's state and one operation per event of the window, the timer and the serial
// component. Everything runs on the one user-interface thread; each operation runs to its end.
//
// Failures of the serial component are handled in three ways, chosen per operation: validation
// (a message box, nothing sent), skip-on-error (a failing step is skipped, a failing test takes the
// "true" branch) and a guarded block (the open button: any failure shows the red lamp and a
// warning). Operations without failure handling of their own skip a failing property write and go
// on, so nothing the component reports can stop the program.
class frmMain : public QObject {
    Q_OBJECT
public:
    // Neither is owned; both outlive the controller. OnComm of the port is connected here.
    frmMain(MainView& view, serial::SerialPort& port, QObject* parent = nullptr);

    // Events.
    void Form_Load();         // start-up
    void comDoOnce_Click();   // single read
    void cmdOneM_Click();     // cyclic start
    void cmdStopOnce_Click(); // cyclic stop
    void Timer2_Timer();      // cyclic tick
    void cmdReadAdd_Click();  // read address
    void cmdChangeID_Click(); // change address
    void Combo1_Click();      // port selection
    void Combo2_Click();      // baud selection
    void cmdCom_Click();      // open button
    void Command1_Click();    // close button
    void MSComm1_OnComm();    // receive handler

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
    enum class ReadTrigger { Button, Tick };
    // The single read, from the button or from a tick of Timer2.
    void SingleRead(ReadTrigger trigger);
    // The message (as written, untranslated) of the first of the single read's field tests that
    // fails; nullptr when all pass.
    const char* FailedValidation() const;

    void Crc16(const protocol::RequestFrame& cmdstring, std::int16_t j);
    serial::Status OpenOnComm();

    // "<CommRate>,N,8,1": the line format is fixed, only the baud rate varies.
    QString SettingsText() const;
    // Selects the first of positions 0..23 whose text is exactly `text`, then runs the list's click
    // operation as an operator's choice would.
    void SelectListEntry(MainView::List list, const QString& text);

    // Bytes 6 and 7 from Crc16 of bytes 0..5.
    void AppendCrc(protocol::RequestFrame& frame);
    // Appends the echo text of the frame (each byte followed by one space) to SendText.
    void AppendEchoText(const protocol::RequestFrame& frame);
    // Empties the receive buffer and switches receive events off while a request is being built.
    void PrepareForRequest();
    // The end of both address commands: the lamp, then the frame goes out if the port is open.
    void SendAddressRequest(const protocol::RequestFrame& frame);

    void DecodeMeasurement(const QByteArray& bytes);
    void ShowAddress(std::optional<std::uint8_t> address);

    // A message box with the text (as written; shown in the language in use).
    void ShowMessage(const char* text);
    // A message box of the single read; Timer2 ticks that fall due while it is open are dropped.
    void ShowSingleReadMessage(const char* text);
    // The open button's failure report, also used by a baud selection whose reopen fails; opening:
    // the failing step was the open itself.
    void ReportOpenFailure(const QString& reason, bool opening);

    MainView& m_view;
    serial::SerialPort& m_port;
    bool m_singleReadMessageOpen = false;
    // The validation message a tick showed last, while the ticks after it keep failing the same way.
    const char* m_tickValidationFailure = nullptr;
};

} // namespace controller
