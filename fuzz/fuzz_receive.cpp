// Fuzzes the receive handler of frmMain with its decoding, driven through the fake serial port.
// The input is a small program, one operation after another:
//   00 k          a request: k % 3 picks the single read (CmdMode 1), the change-address click (5)
//                 or the read-address click (6); with no request the handler decodes as CmdMode 0
//   01 f n t...   the operator types the n bytes t (taken as UTF-8) into field f % 6: station,
//                 function, start register, register count, current address, new address
//   02 n b...     n bytes arrive from the line (any bytes; several pieces make one reply)
//   03 c          a line event other than data (c picks the code), or now and then a bare receive event
// Other opcodes are taken modulo 4. After every operation the window and the controller are checked
// against properties and an oracle that does not share the handler's arithmetic: txtState shows
// exactly the bytes that arrived since the receive buffer was last emptied; the value fields show
// the registers that protocol::ParseReply reads from the reply's data (tests/support/replyoracle),
// or keep their text; the address fields get a byte of the reply; and the handler sends nothing and
// changes neither CmdMode nor the threshold.
//
// One window, port and controller serve many inputs: each input starts from the state that start-up
// left, restored field by field, because building them and running start-up anew cost more than
// the rest of an input. They are built afresh now and then, so the fake's record of what was
// written stays small.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include "controller/frmmain.h"
#include "controller/mainview.h"
#include "fuzz/fuzzcheck.h"
#include "protocol/numbers.h"
#include "tests/support/fakeserialport.h"
#include "tests/support/replyoracle.h"

using controller::MainView;
using Field = MainView::Field;
using Caption = MainView::Caption;
using List = MainView::List;
using protocol::NumberText;

namespace {

constexpr int FieldCount = static_cast<int>(Field::txtSetID1) + 1;
constexpr int InputsPerSession = 4096;

// The window's fields as plain values with no record of the writes: the controller's view that
// costs least, checking the list positions the controller uses.
class FieldsView final : public MainView {
public:
    FieldsView() {
        static const QStringList ports = [] {
            QStringList names;
            for (int i = 1; i <= 25; ++i) {
                names.append(QStringLiteral("COM%1").arg(i));
            }
            return names;
        }();
        m_lists[0] = ports;
        setText(Field::txtStationID, QStringLiteral("2"));
        setText(Field::txtFunID, QStringLiteral("3"));
        setText(Field::txtStartID, QStringLiteral("0"));
        setText(Field::txtDataLength, QStringLiteral("2"));
        setText(Field::txtValue0, QStringLiteral("0"));
        setText(Field::txtValue1, QStringLiteral("0"));
        setText(Field::txtTimerSet, QStringLiteral("1000"));
        setText(Field::txtSetID0, QStringLiteral("1"));
        setText(Field::txtSetID1, QStringLiteral("1"));
        m_captions = {QStringLiteral("0"), QStringLiteral("0")};
    }

    QString text(Field field) const override { return m_texts[Index(field)]; }
    void setText(Field field, const QString& text) override { m_texts[Index(field)] = text; }
    void setTextColor(Field field, TextColor color) override { colored.push_back({field, color}); }
    QString caption(Caption label) const override { return m_captions[Index(label)]; }
    void setCaption(Caption label, const QString& text) override { m_captions[Index(label)] = text; }
    void clearList(List list) override {
        m_lists[Index(list)].clear();
        m_indexes[Index(list)] = -1;
    }
    void addListItem(List list, const QString& text, int position) override {
        FUZZ_CHECK(position >= 0 && position <= listCount(list), QString());
        m_lists[Index(list)].insert(position, text);
    }
    int listCount(List list) const override { return static_cast<int>(m_lists[Index(list)].size()); }
    QString listItem(List list, int position) const override {
        FUZZ_CHECK(position >= 0 && position < listCount(list), QString());
        return m_lists[Index(list)][position];
    }
    int listIndex(List list) const override { return m_indexes[Index(list)]; }
    void setListIndex(List list, int position) override { m_indexes[Index(list)] = position; }
    void showLamp(Lamp lamp) override { m_lamp = lamp; }
    void showMessage(const Message&) override { ++messages; }
    void setTimerInterval(int) override {}
    void setTimerEnabled(bool) override {}

    Lamp lamp() const { return m_lamp; }

    // What the fields, captions and lamp hold, to put back before the next input.
    struct Snapshot {
        std::array<QString, FieldCount> texts;
        std::array<QString, 2> captions;
        Lamp lamp;
    };
    Snapshot snapshot() const { return {m_texts, m_captions, m_lamp}; }
    void restore(const Snapshot& s) {
        m_texts = s.texts;
        m_captions = s.captions;
        m_lamp = s.lamp;
        colored.clear();
        messages = 0;
    }

    std::vector<std::pair<Field, TextColor>> colored; // in order, since the last clear
    int messages = 0;

private:
    static std::size_t Index(Field field) { return static_cast<std::size_t>(field); }
    static std::size_t Index(Caption label) { return label == Caption::lblCounter ? 0 : 1; }
    static std::size_t Index(List list) { return list == List::Combo1 ? 0 : 1; }

    std::array<QString, FieldCount> m_texts;
    std::array<QString, 2> m_captions;
    std::array<QStringList, 2> m_lists;
    std::array<int, 2> m_indexes{-1, -1};
    Lamp m_lamp = Lamp::imgNotConnected;
};

constexpr Field TypedFields[] = {Field::txtStationID,  Field::txtFunID,  Field::txtStartID,
                                 Field::txtDataLength, Field::txtSetID0, Field::txtSetID1};
constexpr std::int16_t EventCodes[] = {
    serial::comEventBreak,    serial::comEventFrame,      serial::comEventOverrun, serial::comEventRxOver,
    serial::comEventRxParity, serial::comEventDeviceLost, serial::comEventIoError, serial::comEvReceive};

// What the fields that a receive event may write hold.
struct Shown {
    QString state, value0, value1, setID0, stationID;
};

// A text the value fields may hold: a register's tenths, 0 to 6553.4, written shortest ("0", "12",
// "12.3"; no leading zero, no ".0").
bool IsTenthsText(QStringView text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? text : text.first(point);
    if (whole.isEmpty() || whole.size() > 4 || (whole.size() > 1 && whole[0] == QLatin1Char('0'))) {
        return false;
    }
    int tenths = 0;
    for (QChar c : whole) {
        if (c.unicode() < '0' || c.unicode() > '9') {
            return false;
        }
        tenths = tenths * 10 + (c.unicode() - '0');
    }
    tenths *= 10;
    if (point >= 0) {
        if (text.size() != point + 2 || text[point + 1] < QLatin1Char('1') ||
            text[point + 1] > QLatin1Char('9')) {
            return false;
        }
        tenths += text[point + 1].unicode() - '0';
    }
    return tenths <= 65534;
}

class Session {
public:
    Session() : m_controller(m_view, m_port) {
        m_port.setKeepLog(false); // never read here, and building its entries costs most of a run
        m_port.setCallerDelivers(true);
        m_controller.Form_Load();
        m_started = m_view.snapshot();
        m_fields = fields();
        FUZZ_CHECK(m_port.isOpen(), QStringLiteral("start-up left the fake port closed"));
    }

    // Back to the state start-up left: the window's fields, the controller's fields and the port's
    // receive side (start-up ends with the port open, RThreshold 1 and byte-array input).
    void restart() {
        m_view.restore(m_started);
        restoreFields(m_fields);
        const bool restored = m_port.setInBufferCount(0) && m_port.setInputLen(0) && m_port.setInputMode(1) &&
                              m_port.setRThreshold(1);
        FUZZ_CHECK(restored, QStringLiteral("the fake port refused a start-up setting"));
        m_arrived.clear();
    }

    void run(fuzz::Reader& in) {
        while (!in.atEnd()) {
            switch (in.byte() % 4) {
            case 0:
                request(in.byte() % 3);
                break;
            case 1: {
                const Field field = TypedFields[in.byte() % std::size(TypedFields)];
                const std::size_t length = in.byte();
                m_view.setText(field, QString::fromUtf8(in.view(length)));
                break;
            }
            case 2: {
                const std::size_t length = in.byte();
                lineOperation([&] {
                    // Read in place: the port and m_arrived keep copies of their own.
                    const QByteArrayView piece = in.view(length);
                    const QByteArray bytes = QByteArray::fromRawData(piece.data(), piece.size());
                    if (m_port.isOpen()) {
                        m_arrived += bytes;
                    }
                    m_port.deliver(bytes);
                });
                break;
            }
            case 3: {
                const std::int16_t code = EventCodes[in.byte() % std::size(EventCodes)];
                lineOperation([&] { m_port.raiseEvent(code); });
                break;
            }
            }
            checkAlways();
        }
    }

private:
    struct ControllerFields {
        std::int16_t commNum, commRate;
        std::int32_t hiByte;
        std::uint8_t loByte;
        std::int16_t cmdMode, recThreshold;
        QString sendText;
        bool pollEnabled;
        std::int32_t recCount;
    };
    ControllerFields fields() const {
        const controller::frmMain& c = m_controller;
        return {c.CommNum,      c.CommRate, c.HiByte,      c.LoByte,  c.CmdMode,
                c.RecThreshold, c.SendText, c.PollEnabled, c.RecCount};
    }
    void restoreFields(const ControllerFields& f) {
        controller::frmMain& c = m_controller;
        c.CommNum = f.commNum;
        c.CommRate = f.commRate;
        c.HiByte = f.hiByte;
        c.LoByte = f.loByte;
        c.CmdMode = f.cmdMode;
        c.RecThreshold = f.recThreshold;
        c.SendText = f.sendText;
        c.PollEnabled = f.pollEnabled;
        c.RecCount = f.recCount;
    }

    Shown shown() const {
        return {m_view.text(Field::txtState), m_view.text(Field::txtValue0), m_view.text(Field::txtValue1),
                m_view.text(Field::txtSetID0), m_view.text(Field::txtStationID)};
    }

    QString context() const {
        return QStringLiteral("CmdMode %1, bytes since the buffer was emptied: %2, txtStartID \"%3\"")
            .arg(m_controller.CmdMode)
            .arg(fuzz::Hex(m_arrived), m_view.text(Field::txtStartID));
    }

    // The component raises OnComm from the event loop only. The target owns the loop and stands in
    // for it: what the port queued is delivered, and what that queued in turn.
    void deliverQueued() {
        for (int round = 0; round < 3 && m_port.deliverDue(); ++round) {
        }
    }

    void request(int kind) {
        const Shown before = shown();
        const std::int16_t modeBefore = m_controller.CmdMode;
        const std::int32_t eventsBefore = m_controller.RecCount;
        switch (kind) {
        case 0:
            m_controller.comDoOnce_Click();
            break;
        case 1:
            m_controller.cmdChangeID_Click();
            break;
        default:
            m_controller.cmdReadAdd_Click();
            break;
        }
        deliverQueued();
        // A request empties the receive buffer before it sets the threshold: no event follows it.
        FUZZ_CHECK(m_controller.RecCount == eventsBefore, context());
        const std::int16_t sent = kind == 0 ? 1 : kind == 1 ? 5 : 6;
        FUZZ_CHECK(m_controller.CmdMode == modeBefore || m_controller.CmdMode == sent, context());
        // A request empties the receive buffer, or (stopped by its checks) leaves it as it was.
        if (m_port.waiting().isEmpty()) {
            m_arrived.resize(0);
        }
        FUZZ_CHECK(m_port.waiting() == m_arrived,
                   context() + QStringLiteral(", waiting ") + fuzz::Hex(m_port.waiting()));
        const Shown after = shown();
        FUZZ_CHECK(after.state == before.state || after.state.isEmpty(), context());
        FUZZ_CHECK(after.value0 == before.value0 && after.value1 == before.value1, context());
    }

    // Bytes arriving or a line event: whatever the handler does then is checked.
    template <typename Operation> void lineOperation(Operation operation) {
        const Shown before = shown();
        const std::int32_t countBefore = m_controller.RecCount;
        const std::int16_t modeBefore = m_controller.CmdMode;
        const std::int16_t recThresholdBefore = m_controller.RecThreshold;
        const std::int16_t thresholdBefore = m_port.threshold();
        const qsizetype writtenBefore = m_port.written().size();
        const int messagesBefore = m_view.messages;
        m_view.colored.clear();
        const auto lampBefore = m_view.lamp();

        operation();
        deliverQueued();

        FUZZ_CHECK(m_controller.CmdMode == modeBefore, context());
        FUZZ_CHECK(m_controller.RecThreshold == recThresholdBefore && m_port.threshold() == thresholdBefore,
                   context());
        FUZZ_CHECK(m_port.written().size() == writtenBefore,
                   context() + QStringLiteral(": the handler sent bytes"));
        FUZZ_CHECK(m_view.messages == messagesBefore,
                   context() + QStringLiteral(": the handler showed a message"));
        const std::int32_t events = m_controller.RecCount - countBefore;
        FUZZ_CHECK(events == 0 || events == 1, context());
        if (events == 0) {
            checkUnchanged(before);
            FUZZ_CHECK(m_view.lamp() == lampBefore, context());
            return;
        }
        FUZZ_CHECK(m_view.caption(Caption::lblErrCounter) == NumberText(m_controller.RecCount), context());
        const std::optional<std::int16_t> code = lastEventCode();
        if (code != serial::comEvReceive) {
            checkUnchanged(before);
            FUZZ_CHECK(m_view.lamp() == lampBefore, context());
            return;
        }
        const std::optional<QByteArray> state = testsupport::ParseReceiveText(m_view.text(Field::txtState));
        FUZZ_CHECK(state == m_arrived,
                   context() + QStringLiteral(", txtState \"") + m_view.text(Field::txtState) + u'"');
        FUZZ_CHECK(m_port.waiting().isEmpty(), context());
        FUZZ_CHECK(m_view.lamp() == MainView::Lamp::imgConnected, context());
        checkDecoding(before);
        m_arrived.resize(0); // keeps its room for the next reply; restart() frees it
    }

    std::optional<std::int16_t> lastEventCode() const {
        const serial::Result<std::int16_t> code = m_port.CommEvent();
        return code.ok() ? std::optional<std::int16_t>(*code) : std::nullopt;
    }

    void checkUnchanged(const Shown& before) const {
        const Shown now = shown();
        FUZZ_CHECK(now.state == before.state && now.value0 == before.value0 && now.value1 == before.value1 &&
                       now.setID0 == before.setID0 && now.stationID == before.stationID,
                   context() + QStringLiteral(": a field changed without a receive event"));
        FUZZ_CHECK(m_view.colored.empty(), context());
    }

    // Start register 0 or 1 (or a text that is no number) puts register k into field k; any other
    // start register puts the registers past the two fields the window has.
    bool ValuesInTheirFields() const {
        const std::optional<double> start = protocol::TextToNumber(m_view.text(Field::txtStartID));
        return !start || protocol::IntPart(*start) == 0 || protocol::IntPart(*start) == 1;
    }

    void checkDecoding(const Shown& before) const {
        const Shown now = shown();
        const QByteArray& r = m_arrived;
        const auto at = [&](qsizetype i) { return static_cast<std::uint8_t>(r[i]); };
        if (m_controller.CmdMode != 1) {
            FUZZ_CHECK(now.value0 == before.value0 && now.value1 == before.value1 && m_view.colored.empty(),
                       context());
        }
        switch (m_controller.CmdMode) {
        case 1: {
            const bool fit =
                ValuesInTheirFields()
                    ? testsupport::ValuesFit(r, now.value0, now.value1, before.value0, before.value1)
                    : now.value0 == before.value0 && now.value1 == before.value1;
            FUZZ_CHECK(fit,
                       context() + QStringLiteral(": shows \"%1\" and \"%2\"").arg(now.value0, now.value1));
            // The colour goes to field k of each register step, whatever the start register.
            const int written = testsupport::FieldsWritten(r);
            FUZZ_CHECK(m_view.colored.size() == static_cast<std::size_t>(written),
                       context() + QStringLiteral(": %1 colours set").arg(m_view.colored.size()));
            for (std::size_t k = 0; k < m_view.colored.size(); ++k) {
                FUZZ_CHECK(m_view.colored[k].first == (k == 0 ? Field::txtValue0 : Field::txtValue1) &&
                               m_view.colored[k].second == MainView::TextColor::Black,
                           context());
            }
            FUZZ_CHECK(now.setID0 == before.setID0 && now.stationID == before.stationID, context());
            break;
        }
        case 5: {
            // Byte 3 of the reply, or byte 5 of the standard echo 06 0B 00 of the change request.
            std::vector<QString> allowed;
            const bool echo = r.size() >= 4 && at(1) == 0x06 && at(2) == 0x0B && at(3) == 0x00;
            if (echo && r.size() >= 6) {
                allowed = {NumberText(at(5))};
            } else if (echo) {
                allowed = {before.setID0, NumberText(at(3))}; // an echo cut short: either reading holds
            } else if (r.size() >= 4) {
                allowed = {NumberText(at(3))};
            } else {
                allowed = {before.setID0};
            }
            FUZZ_CHECK(std::find(allowed.begin(), allowed.end(), now.setID0) != allowed.end(),
                       context() + QStringLiteral(": txtSetID(0) \"%1\"").arg(now.setID0));
            checkStationFollows(before, now);
            break;
        }
        case 6: {
            const QString expected = r.isEmpty() ? before.setID0 : NumberText(at(0));
            FUZZ_CHECK(now.setID0 == expected,
                       context() + QStringLiteral(": txtSetID(0) \"%1\"").arg(now.setID0));
            checkStationFollows(before, now);
            break;
        }
        default:
            FUZZ_CHECK(now.setID0 == before.setID0 && now.stationID == before.stationID, context());
            break;
        }
    }

    // The address decodings write the same text into txtStationID as into txtSetID(0), or neither.
    void checkStationFollows(const Shown& before, const Shown& now) const {
        FUZZ_CHECK(now.stationID == now.setID0 ||
                       (now.setID0 == before.setID0 && now.stationID == before.stationID),
                   context() + QStringLiteral(": txtStationID \"%1\"").arg(now.stationID));
    }

    void checkAlways() const {
        const std::int16_t mode = m_controller.CmdMode;
        FUZZ_CHECK(mode == 0 || mode == 1 || mode == 5 || mode == 6, context());
        // The operator does not type into the value fields in this program, so they hold values.
        for (const Field field : {Field::txtValue0, Field::txtValue1}) {
            FUZZ_CHECK(IsTenthsText(m_view.text(field)),
                       context() + QStringLiteral(": value field \"%1\"").arg(m_view.text(field)));
        }
    }

    FieldsView m_view;
    serial::FakeSerialPort m_port;
    controller::frmMain m_controller;
    FieldsView::Snapshot m_started;
    ControllerFields m_fields{};
    QByteArray m_arrived; // bytes delivered while open since the receive buffer was last emptied
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_receive";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication app(argc, argv); // the port's events are delivered by the target
    static std::unique_ptr<Session> session;
    static int inputs = 0;
    if (!session || ++inputs % InputsPerSession == 0) {
        session.reset(); // the old one goes first: the port's events are tied to it
        session = std::make_unique<Session>();
        session->restart();
    }
    fuzz::Reader in(data, size);
    session->run(in);
    // Restored at once rather than before the next input, so that what this input allocated is freed
    // within it: libFuzzer takes memory an input keeps for a leak and runs it again to look.
    session->restart();
    return 0;
}
