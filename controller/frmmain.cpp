#include "controller/frmmain.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "controller/portwords.h"
#include "protocol/crc16.h"
#include "protocol/hextext.h"
#include "protocol/numbers.h"
#include "protocol/receivedbytes.h"

namespace controller {

namespace {

using Field = MainView::Field;
using List = MainView::List;
using Lamp = MainView::Lamp;
using protocol::IntPart;
using protocol::IsNumericText;
using protocol::NumberText;
using protocol::TextToNumber;

constexpr std::int16_t BinaryInput = 1; // InputMode: Input yields a byte array
constexpr int ListSearchPositions = 24; // a list search looks at positions 0..23
constexpr double PollCountLimit = 65535;

// A property write whose failure the operation skips: it goes on with its next step.
void IgnoreFailure(const serial::Status&) {}

// The number a counter caption holds. The controller writes only numbers there; anything else
// counts as 0 rather than stopping the operation.
double CounterValue(const QString& caption) {
    return TextToNumber(caption).value_or(0);
}

// A Modbus field converted to its frame byte; a text or a value that does not fit leaves byte 0.
std::uint8_t FieldByte(const QString& text, bool integerPart) {
    const std::optional<double> number = TextToNumber(text);
    if (!number) {
        return 0;
    }
    return protocol::ToByte(integerPart ? IntPart(*number) : *number).value_or(0);
}

// The value field with this number; the window has only 0 (PM2.5) and 1 (PM10).
std::optional<Field> ValueField(double number) {
    if (number == 0) {
        return Field::txtValue0;
    }
    if (number == 1) {
        return Field::txtValue1;
    }
    return std::nullopt;
}

} // namespace

frmMain::frmMain(MainView& view, serial::SerialPort& port, QObject* parent)
    : QObject(parent), m_view(view), m_port(port) {
    connect(&m_port, &serial::SerialPort::OnComm, this, &frmMain::MSComm1_OnComm);
}

// ---- Helpers -------------------------------------------------------------------------------------

void frmMain::Crc16(const protocol::RequestFrame& cmdstring, std::int16_t j) {
    const protocol::CrcBytes crc = protocol::Crc16(cmdstring, j);
    HiByte = crc.HiByte;
    LoByte = crc.LoByte;
}

serial::Status frmMain::OpenOnComm() {
    if (serial::Status status = m_port.setRThreshold(1); !status) {
        return status;
    }
    return m_port.setInputMode(BinaryInput);
}

QString frmMain::SettingsText() const {
    return NumberText(CommRate) + QStringLiteral(",N,8,1");
}

void frmMain::SelectListEntry(List list, const QString& text) {
    const int positions = std::min(ListSearchPositions, m_view.listCount(list));
    for (int i = 0; i < positions; ++i) {
        if (m_view.listItem(list, i) == text) {
            m_view.setListIndex(list, i);
            if (list == List::Combo1) {
                Combo1_Click();
            } else {
                Combo2_Click();
            }
            return;
        }
    }
}

void frmMain::AppendCrc(protocol::RequestFrame& frame) {
    Crc16(frame, protocol::LastHeaderByte);
    protocol::PutCrc(frame, protocol::ToByte(HiByte).value_or(0), LoByte);
}

void frmMain::AppendEchoText(const protocol::RequestFrame& frame) {
    SendText += protocol::EchoText(frame);
}

void frmMain::PrepareForRequest() {
    IgnoreFailure(m_port.setInBufferCount(0));
    IgnoreFailure(m_port.setInputLen(0));
    IgnoreFailure(m_port.setInputMode(BinaryInput));
    IgnoreFailure(m_port.setRThreshold(0));
}

void frmMain::SendAddressRequest(const protocol::RequestFrame& frame) {
    // Without failure handling of their own, the address commands treat a PortOpen that cannot be
    // read as closed: the red lamp, and nothing is written to a port in an unknown state.
    const serial::Result<bool> open = m_port.PortOpen();
    if (open.ok() && *open) {
        m_view.showLamp(Lamp::imgConnected);
        IgnoreFailure(m_port.Output(protocol::ToByteArray(frame)));
    } else {
        m_view.showLamp(Lamp::imgNotConnected);
    }
}

// The messages are kept as written and said in the language in use when shown.
void frmMain::ShowMessage(const char* text) {
    MainView::Message message;
    message.text = tr(text); // no title of its own, no icon
    m_view.showMessage(message);
}

void frmMain::ShowSingleReadMessage(const char* text) {
    const bool wasOpen = m_singleReadMessageOpen;
    m_singleReadMessageOpen = true;
    ShowMessage(text);
    m_singleReadMessageOpen = wasOpen;
}

void frmMain::ReportOpenFailure(const QString& reason, bool opening) {
    m_view.showLamp(Lamp::imgNotConnected);
    MainView::Message message;
    message.text = tr("串口已打开或被占用！");
    message.title = tr("出错提示");
    message.icon = MainView::Icon::Warning;
    // Why the open failed, in the window's words, where the component gives the facts; else the
    // failing step's own reason.
    const std::optional<serial::OpenFailure> failure = opening ? m_port.openFailure() : std::nullopt;
    if (failure) {
        const QString port = failure->device.isEmpty()
                                 ? QStringLiteral("COM%1").arg(CommNum)
                                 : QStringLiteral("COM%1 (%2)").arg(CommNum).arg(failure->device);
        message.detail = tr("%1：%2").arg(port, OpenFailureText(*failure));
    } else {
        message.detail = reason;
    }
    m_view.showMessage(message);
}

// ---- Start-up ------------------------------------------------------------------------------------

// Reports nothing: a property the component refuses is skipped, and a COM1 that cannot be opened
// leaves the port closed (the port selection skips the open silently).
void frmMain::Form_Load() {
    m_view.setText(Field::txtStationID, QStringLiteral("1"));

    m_view.clearList(List::Combo2);
    for (std::size_t index = 0; index < protocol::ModuleBauds.size(); ++index) {
        m_view.addListItem(List::Combo2, QString::number(protocol::ModuleBauds[index]),
                           static_cast<int>(index));
    }

    CommNum = 1;
    m_view.setText(Field::txtDataLength, QStringLiteral("2"));
    CommRate = 9600;

    SelectListEntry(List::Combo2, QStringLiteral("9600"));

    IgnoreFailure(m_port.setCommPort(1));

    IgnoreFailure(m_port.setInputMode(BinaryInput));
    IgnoreFailure(m_port.setInputLen(0));
    IgnoreFailure(m_port.setInBufferCount(0));
    IgnoreFailure(m_port.setOutBufferCount(0));
    IgnoreFailure(m_port.setSThreshold(0));
    IgnoreFailure(m_port.setRThreshold(1));
    IgnoreFailure(m_port.setInputMode(BinaryInput));

    IgnoreFailure(m_port.setSettings(SettingsText()));

    SelectListEntry(List::Combo1, QStringLiteral("COM") + NumberText(CommNum));

    PollEnabled = true;
}

// ---- Port control --------------------------------------------------------------------------------

// Skip-on-error: a failing step is skipped, and a PortOpen that cannot be read takes the "open"
// branch. Failures are silent; the next request finds out whether the port opened.
void frmMain::Combo1_Click() {
    if (const serial::Result<bool> open = m_port.PortOpen(); !open.ok() || *open) {
        IgnoreFailure(m_port.setPortOpen(false));
    }

    const int index = m_view.listIndex(List::Combo1);
    if (index < 0) {
        ShowMessage(QT_TR_NOOP("请选择端口"));
        return;
    }

    IgnoreFailure(m_port.setCommPort(static_cast<std::int16_t>(index + 1)));
    // A refused number leaves the one the component still holds: the port used before.
    if (const serial::Result<std::int16_t> number = m_port.CommPort(); number.ok()) {
        CommNum = *number;
    }
    IgnoreFailure(m_port.setSettings(SettingsText()));

    if (const serial::Result<bool> open = m_port.PortOpen(); !open.ok() || *open) {
        return;
    }
    IgnoreFailure(m_port.setPortOpen(true));
    IgnoreFailure(OpenOnComm());
    PollEnabled = true;
}

// No failure handling of its own. A PortOpen that cannot be read counts as closed, so only the
// settings change; a failing reopen is reported like the open button's failure.
void frmMain::Combo2_Click() {
    const int index = m_view.listIndex(List::Combo2);
    if (index < 0) {
        return;
    }
    const std::optional<double> number = TextToNumber(m_view.listItem(List::Combo2, index));
    const std::optional<std::int16_t> rate = number ? protocol::ToInt16(*number) : std::nullopt;
    if (!rate) {
        return; // not a baud rate: nothing changes
    }
    CommRate = *rate;

    const serial::Result<bool> open = m_port.PortOpen();
    if (open.ok() && *open) {
        IgnoreFailure(m_port.setPortOpen(false));
        IgnoreFailure(m_port.setSettings(SettingsText()));
        if (const serial::Status reopened = m_port.setPortOpen(true); !reopened) {
            ReportOpenFailure(reopened.reason(), true);
        }
    } else {
        IgnoreFailure(m_port.setSettings(SettingsText()));
    }
}

// Guarded block: the first failing step ends the normal path and runs the error path.
void frmMain::cmdCom_Click() {
    bool opening = false;
    const serial::Status done = [this, &opening]() -> serial::Status {
        const serial::Result<bool> open = m_port.PortOpen();
        if (!open) {
            return serial::Status::Fail(open.reason());
        }
        if (!*open) {
            if (serial::Status status = m_port.setSettings(SettingsText()); !status) {
                return status;
            }
            m_view.showLamp(Lamp::imgConnected);
        } else {
            m_view.showLamp(Lamp::imgConnected);
            if (serial::Status status = m_port.setPortOpen(false); !status) {
                return status;
            }
        }
        opening = true;
        return m_port.setPortOpen(true);
    }();
    if (!done) {
        ReportOpenFailure(done.reason(), opening);
    }
}

// No failure handling of its own. A PortOpen that cannot be read is closed all the same, which is
// what the button is for.
void frmMain::Command1_Click() {
    m_view.showLamp(Lamp::imgNotConnected);
    if (const serial::Result<bool> open = m_port.PortOpen(); !open.ok() || *open) {
        IgnoreFailure(m_port.setPortOpen(false));
    }
}

// ---- Measurement polling -------------------------------------------------------------------------

void frmMain::comDoOnce_Click() {
    SingleRead(ReadTrigger::Button);
}

const char* frmMain::FailedValidation() const {
    const struct {
        Field field;
        const char* message;
    } numericChecks[] = {
        {Field::txtStationID, QT_TR_NOOP("你输入的设备地址格式有误!")},
        {Field::txtFunID, QT_TR_NOOP("你输入的功能码格式有误!")},
        {Field::txtDataLength, QT_TR_NOOP("你输入的数据长度格式有误!")},
        {Field::txtStartID, QT_TR_NOOP("你输入的起始地址格式有误!")},
    };
    for (const auto& check : numericChecks) {
        if (!IsNumericText(m_view.text(check.field))) {
            return check.message;
        }
    }
    if (IntPart(TextToNumber(m_view.text(Field::txtDataLength)).value_or(0)) > 9) {
        return QT_TR_NOOP("你输入的数据长度格式有误,正确的值应该为1-9!");
    }
    return nullptr;
}

void frmMain::SingleRead(ReadTrigger trigger) {
    SendText.clear();

    if (const char* failed = FailedValidation()) {
        // At a short interval a box that every tick brought back would return before the operator
        // could reach the field or the stop button. A tick shows a failure once; the ticks after it
        // that fail in the same way stay silent, until a tick passes or cyclic reading starts anew.
        if (trigger == ReadTrigger::Tick) {
            if (m_tickValidationFailure && qstrcmp(m_tickValidationFailure, failed) == 0) {
                return;
            }
            m_tickValidationFailure = failed;
        }
        ShowSingleReadMessage(failed);
        return;
    }
    if (trigger == ReadTrigger::Tick) {
        m_tickValidationFailure = nullptr;
    }

    m_view.setText(Field::txtState, QString());

    m_view.setCaption(MainView::Caption::lblCounter,
                      NumberText(CounterValue(m_view.caption(MainView::Caption::lblCounter)) + 1));

    // More events than polls: the poll is counted but not sent.
    if (IntPart(CounterValue(m_view.caption(MainView::Caption::lblErrCounter))) >
        IntPart(CounterValue(m_view.caption(MainView::Caption::lblCounter)))) {
        return;
    }

    // From here on skip-on-error: a PortOpen that cannot be read counts as open.
    if (const serial::Result<bool> open = m_port.PortOpen(); !open.ok() || *open) {
        m_view.showLamp(Lamp::ImgYellow);
        PrepareForRequest();

        const std::uint8_t count = FieldByte(m_view.text(Field::txtDataLength), true);
        protocol::RequestFrame frame = protocol::MeasurementPollHeader(
            FieldByte(m_view.text(Field::txtStationID), true), FieldByte(m_view.text(Field::txtFunID), false),
            FieldByte(m_view.text(Field::txtStartID), true), count);
        AppendCrc(frame);

        RecThreshold = static_cast<std::int16_t>(protocol::MeasurementReplyLength(count));
        IgnoreFailure(m_port.setRThreshold(RecThreshold));
        CmdMode = 1;
        IgnoreFailure(m_port.Output(protocol::ToByteArray(frame)));

        AppendEchoText(frame);
        m_view.setText(Field::txtCommand, SendText);
    } else {
        ShowSingleReadMessage(QT_TR_NOOP("打开串口出错，请确定串口是否已被占用"));
        m_view.showLamp(Lamp::imgNotConnected);
        PollEnabled = false;
    }
}

void frmMain::cmdOneM_Click() {
    m_view.setCaption(MainView::Caption::lblCounter, QStringLiteral("1"));
    m_view.setCaption(MainView::Caption::lblErrCounter, QStringLiteral("1"));
    RecCount = 1;

    const QString interval = m_view.text(Field::txtTimerSet);
    if (!IsNumericText(interval)) {
        ShowMessage(QT_TR_NOOP("你输入的定时时长格式有误，应该为数字，值范围为100-60000!"));
        return;
    }
    const double number = TextToNumber(interval).value_or(0);
    const double v = IntPart(number);
    if (v > 60000 || v < 50) {
        ShowMessage(QT_TR_NOOP("你输入的定时时长格式有误，应该为数字，值范围为50-60000!"));
        return;
    }

    PollEnabled = true;
    m_tickValidationFailure = nullptr;
    // The text rounded, not v: 60000.6 passes as 60000 and runs at 60001 ms.
    m_view.setTimerInterval(protocol::ToInt32(number).value_or(static_cast<std::int32_t>(v)));
    m_view.setTimerEnabled(true);
}

void frmMain::cmdStopOnce_Click() {
    m_view.setTimerEnabled(false);
}

void frmMain::Timer2_Timer() {
    // A tick that falls due while a box of the single read is open would run the single read
    // again inside it and show the box again; it is dropped instead.
    if (m_singleReadMessageOpen) {
        return;
    }
    if (!IsNumericText(m_view.text(Field::txtDataLength))) {
        m_view.setText(Field::txtDataLength, QStringLiteral("1"));
    }
    if (CounterValue(m_view.caption(MainView::Caption::lblCounter)) > PollCountLimit) {
        // The event count starts again with the poll count: the single read sends only while
        // events do not outnumber polls, so an event count left running would hold back every
        // poll until the poll count had climbed back to it.
        m_view.setCaption(MainView::Caption::lblCounter, QStringLiteral("0"));
        RecCount = 0;
        m_view.setCaption(MainView::Caption::lblErrCounter, QStringLiteral("0"));
    }
    if (PollEnabled) {
        SingleRead(ReadTrigger::Tick);
    }
}

// ---- Address commands ----------------------------------------------------------------------------

void frmMain::cmdChangeID_Click() {
    const QString currentText = m_view.text(Field::txtSetID0);
    const QString newText = m_view.text(Field::txtSetID1);
    if (!IsNumericText(currentText)) {
        ShowMessage(QT_TR_NOOP("你输入的原设备地址格式有误!"));
        return;
    }
    if (!IsNumericText(newText)) {
        ShowMessage(QT_TR_NOOP("你输入的目标设备地址格式有误!"));
        return;
    }
    SendText.clear();

    const double current = IntPart(TextToNumber(currentText).value_or(0));
    const double target = IntPart(TextToNumber(newText).value_or(0));
    if (current == 0 || target == 0) {
        ShowMessage(QT_TR_NOOP("请指定正确的设备地址，正确值范围为1-250"));
        return;
    }
    if (target > protocol::MaxModuleAddress) {
        ShowMessage(QT_TR_NOOP("请指定正确的设备地址，正确值范围为1-250!"));
        return;
    }
    // Addresses that pass the tests above but do not fit the frame byte (negative, or a current
    // address above 255) are rejected before anything changes, with the same message.
    const std::optional<std::uint8_t> currentByte = protocol::ToByte(current);
    const std::optional<std::uint8_t> targetByte = protocol::ToByte(target);
    if (!currentByte || !targetByte) {
        ShowMessage(QT_TR_NOOP("请指定正确的设备地址，正确值范围为1-250!"));
        return;
    }

    CmdMode = 5;
    m_view.setText(Field::txtState, QString());
    PrepareForRequest();

    protocol::RequestFrame frame = protocol::ChangeAddressHeader(*currentByte, *targetByte);
    AppendCrc(frame);

    RecThreshold = protocol::AddressReplyThreshold;
    AppendEchoText(frame);
    IgnoreFailure(m_port.setRThreshold(RecThreshold));
    m_view.setText(Field::txtCommand, SendText);
    SendAddressRequest(frame);
}

void frmMain::cmdReadAdd_Click() {
    CmdMode = 6;
    m_view.setText(Field::txtState, QString());
    SendText.clear();
    PrepareForRequest();

    protocol::RequestFrame frame = protocol::ReadAddressHeader();
    AppendCrc(frame);

    AppendEchoText(frame);
    IgnoreFailure(m_port.setRThreshold(protocol::AddressReplyThreshold));
    m_view.setText(Field::txtCommand, SendText);
    SendAddressRequest(frame);
}

// ---- Receive handler -----------------------------------------------------------------------------

// Skip-on-error throughout: it never stops and never shows a message.
void frmMain::MSComm1_OnComm() {
    if (RecCount < std::numeric_limits<std::int32_t>::max()) {
        ++RecCount;
    }
    m_view.setCaption(MainView::Caption::lblErrCounter, NumberText(RecCount));

    // Only a receive event is read; one whose kind cannot be read is not taken for one.
    if (const serial::Result<std::int16_t> event = m_port.CommEvent();
        !event.ok() || *event != serial::comEvReceive) {
        return;
    }

    QByteArray bytes;
    if (serial::Result<QByteArray> input = m_port.Input(); input.ok()) {
        bytes = *input;
    }
    IgnoreFailure(m_port.setInBufferCount(0));

    m_view.setText(Field::txtState, protocol::ReceiveText(bytes));

    switch (CmdMode) {
    case 1:
        DecodeMeasurement(bytes);
        break;
    case 5:
        ShowAddress(protocol::ChangedAddress(bytes));
        break;
    case 6:
        ShowAddress(protocol::AnsweringAddress(bytes));
        break;
    default:
        break;
    }

    m_view.showLamp(Lamp::imgConnected);
}

void frmMain::DecodeMeasurement(const QByteArray& bytes) {
    // The start register names the field of the first value; anything but 0 or 1 moves the values
    // past the two fields the window has.
    double offset = 0;
    if (const std::optional<double> start = TextToNumber(m_view.text(Field::txtStartID))) {
        const double s = IntPart(*start);
        offset = s == 0 ? 0 : (s - 1) * 2;
    }

    // Without a byte count the loop bounds cannot be worked out, and the loop body runs once.
    protocol::RegisterSteps steps(bytes);
    const int count = steps.count();
    for (int k = 0; k < count; ++k) {
        std::int32_t value = steps.next();
        if (value >= 65535) {
            value = 0; // 0xFFFF: the module has no value
        }
        if (const std::optional<Field> field = ValueField(k + offset)) {
            m_view.setText(*field, NumberText(value / 10.0)); // the register holds tenths
        }
        // The colour goes to field k itself. It is the last step of the loop body, and there is no
        // field 2, so the loop ends there: later steps could only reach a field through a negative
        // offset, and those never get a value.
        const std::optional<Field> colourField = ValueField(k);
        if (!colourField) {
            break;
        }
        m_view.setTextColor(*colourField, MainView::TextColor::Black);
    }
}

void frmMain::ShowAddress(std::optional<std::uint8_t> address) {
    // A reply too short to carry the address leaves both fields as they are.
    if (address) {
        m_view.setText(Field::txtSetID0, NumberText(*address));
        m_view.setText(Field::txtStationID, NumberText(*address));
    }
}

} // namespace controller
