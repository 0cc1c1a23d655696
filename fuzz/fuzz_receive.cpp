// Fuzzes the receive handler of frmMain with its decoding, driven through the fake serial port.
// The input is a small program, one operation after another:
//   00 k          a request: k % 3 picks the single read (CmdMode 1), the change-address click (5)
//                 or the read-address click (6); with no request the handler decodes as CmdMode 0
//   01 f n t...   the operator types the n bytes t (taken as UTF-8) into field f % 6: station,
//                 function, start register, register count, current address, new address
//   02 n b...     n bytes arrive from the line (any bytes; several pieces make one reply)
//   03 c          a line event other than data (c picks the code), or now and then a bare receive event
// Other opcodes are taken modulo 4. After every operation the window and the controller are compared
// with a model of the receive handler kept here: txtState shows exactly the bytes that
// arrived since the receive buffer was last emptied, the value fields get what the measurement
// decoding gives (0..6553.4) or keep their text, the address fields get a byte of the reply, and the
// handler sends nothing and changes neither CmdMode nor the threshold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "controller/frmmain.h"
#include "controller/mainview.h"
#include "fuzz/fuzzcheck.h"
#include "protocol/hextext.h"
#include "protocol/numbers.h"
#include "tests/support/eventloop.h"
#include "tests/support/fakeserialport.h"
#include "tests/support/recordingview.h"

using controller::MainView;
using Field = MainView::Field;
using protocol::NumberText;

namespace {

// The recording window, with the list positions the controller uses checked and the text colours it
// sets kept in order.
class FieldsView final : public testsupport::RecordingView {
public:
    FieldsView() { setKeepEvents(false); }

    void setTextColor(Field field, TextColor color) override {
        colored.push_back({field, color});
        RecordingView::setTextColor(field, color);
    }
    void addListItem(List list, const QString& text, int position) override {
        FUZZ_CHECK(position >= 0 && position <= listCount(list), QString());
        RecordingView::addListItem(list, text, position);
    }
    QString listItem(List list, int position) const override {
        FUZZ_CHECK(position >= 0 && position < listCount(list), QString());
        return RecordingView::listItem(list, position);
    }

    std::vector<std::pair<Field, TextColor>> colored;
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

class Session {
public:
    Session() : m_controller(m_view, m_port) { m_controller.Form_Load(); }

    void run(fuzz::Reader& in) {
        while (!in.atEnd()) {
            switch (in.byte() % 4) {
            case 0:
                request(in.byte() % 3);
                break;
            case 1: {
                const Field field = TypedFields[in.byte() % std::size(TypedFields)];
                const std::size_t length = in.byte();
                m_view.setText(field, QString::fromUtf8(in.bytes(length)));
                break;
            }
            case 2: {
                const std::size_t length = in.byte();
                lineOperation([&] {
                    const QByteArray bytes = in.bytes(length);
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
    Shown shown() const {
        return {m_view.text(Field::txtState), m_view.text(Field::txtValue0), m_view.text(Field::txtValue1),
                m_view.text(Field::txtSetID0), m_view.text(Field::txtStationID)};
    }

    QString context() const {
        return QStringLiteral("CmdMode %1, bytes since the buffer was emptied: %2, txtStartID \"%3\"")
            .arg(m_controller.CmdMode)
            .arg(fuzz::Hex(m_arrived), m_view.text(Field::txtStartID));
    }

    void request(int kind) {
        const Shown before = shown();
        const std::int16_t modeBefore = m_controller.CmdMode;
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
        const std::int16_t sent = kind == 0 ? 1 : kind == 1 ? 5 : 6;
        FUZZ_CHECK(m_controller.CmdMode == modeBefore || m_controller.CmdMode == sent, context());
        // A request empties the receive buffer, or (stopped by its checks) leaves it as it was.
        if (m_port.waiting().isEmpty()) {
            m_arrived.clear();
        }
        FUZZ_CHECK(m_port.waiting() == m_arrived,
                   context() + QStringLiteral(", waiting ") + fuzz::Hex(m_port.waiting()));
        const Shown after = shown();
        FUZZ_CHECK(after.state == before.state || after.state.isEmpty(), context());
        FUZZ_CHECK(after.value0 == before.value0 && after.value1 == before.value1, context());
    }

    // Bytes arriving or a line event: whatever the handler does then is checked against the model.
    template <typename Operation> void lineOperation(Operation operation) {
        const Shown before = shown();
        const std::int32_t countBefore = m_controller.RecCount;
        const std::int16_t modeBefore = m_controller.CmdMode;
        const std::int16_t recThresholdBefore = m_controller.RecThreshold;
        const std::int16_t thresholdBefore = m_port.threshold();
        const qsizetype writtenBefore = m_port.written().size();
        const qsizetype messagesBefore = m_view.messages().size();
        m_view.colored.clear();
        const auto lampBefore = m_view.lamp();

        operation();
        testsupport::RunQueued(); // the component raises its events from the event loop

        FUZZ_CHECK(m_controller.CmdMode == modeBefore, context());
        FUZZ_CHECK(m_controller.RecThreshold == recThresholdBefore && m_port.threshold() == thresholdBefore,
                   context());
        FUZZ_CHECK(m_port.written().size() == writtenBefore,
                   context() + QStringLiteral(": the handler sent bytes"));
        FUZZ_CHECK(m_view.messages().size() == messagesBefore,
                   context() + QStringLiteral(": the handler showed a message"));
        const std::int32_t events = m_controller.RecCount - countBefore;
        FUZZ_CHECK(events == 0 || events == 1, context());
        if (events == 0) {
            checkUnchanged(before);
            FUZZ_CHECK(m_view.lamp() == lampBefore, context());
            return;
        }
        FUZZ_CHECK(m_view.caption(MainView::Caption::lblErrCounter) == NumberText(m_controller.RecCount),
                   context());
        const std::optional<std::int16_t> code = lastEventCode();
        if (code != serial::comEvReceive) {
            checkUnchanged(before);
            FUZZ_CHECK(m_view.lamp() == lampBefore, context());
            return;
        }
        FUZZ_CHECK(m_view.text(Field::txtState) == protocol::ReceiveText(m_arrived),
                   context() + QStringLiteral(", txtState \"") + m_view.text(Field::txtState) + u'"');
        FUZZ_CHECK(m_port.waiting().isEmpty(), context());
        FUZZ_CHECK(m_view.lamp() == MainView::Lamp::imgConnected, context());
        checkDecoding(before);
        m_arrived.clear();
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
            const auto [value0, value1, colored] = ReferenceMeasurement(r, m_view.text(Field::txtStartID));
            FUZZ_CHECK(now.value0 == value0.value_or(before.value0) &&
                           now.value1 == value1.value_or(before.value1),
                       context() + QStringLiteral(": shows \"%1\" and \"%2\"").arg(now.value0, now.value1));
            std::vector<Field> coloredFields;
            for (const auto& [field, color] : m_view.colored) {
                FUZZ_CHECK(color == MainView::TextColor::Black, context());
                coloredFields.push_back(field);
            }
            FUZZ_CHECK(coloredFields == colored, context() + QStringLiteral(": text colours"));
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

    struct Measurement {
        std::optional<QString> value0, value1; // empty: the field keeps its text
        std::vector<Field> colored;            // the fields set to black, in order
    };

    // The measurement decoding, worked out from the reply as the handler is to do it.
    static Measurement ReferenceMeasurement(const QByteArray& r, const QString& startText) {
        Measurement m;
        double offset = 0;
        if (const std::optional<double> s = protocol::TextToNumber(startText)) {
            const double start = protocol::IntPart(*s);
            offset = start == 0 ? 0 : (start - 1) * 2;
        }
        // Fewer than three bytes: no byte count, and the step loop runs once.
        const int steps = r.size() < 3 ? 1 : static_cast<std::uint8_t>(r[2]) / 2;
        std::uint8_t high = 0;
        std::uint8_t low = 0;
        for (int k = 0; k < steps; ++k) {
            const qsizetype i = 3 + 2 * k;
            if (r.size() >= 3 && i < r.size()) {
                high = static_cast<std::uint8_t>(r[i]);
            }
            if (r.size() >= 3 && i + 1 < r.size()) {
                low = static_cast<std::uint8_t>(r[i + 1]);
            }
            std::int32_t value = 256 * high + low;
            if (value >= 65535) {
                value = 0;
            }
            const double field = k + offset;
            if (field == 0) {
                m.value0 = NumberText(value / 10.0);
            } else if (field == 1) {
                m.value1 = NumberText(value / 10.0);
            }
            if (k == 0) {
                m.colored.push_back(Field::txtValue0);
            } else if (k == 1) {
                m.colored.push_back(Field::txtValue1);
            }
        }
        return m;
    }

    void checkAlways() const {
        const std::int16_t mode = m_controller.CmdMode;
        FUZZ_CHECK(mode == 0 || mode == 1 || mode == 5 || mode == 6, context());
        for (const Field field : {Field::txtValue0, Field::txtValue1}) {
            // The operator does not type here in this program, so the text is a decoded value.
            const QString text = m_view.text(field);
            const std::optional<double> value = protocol::TextToNumber(text);
            FUZZ_CHECK(value && *value >= 0 && *value <= 6553.4 && NumberText(*value) == text &&
                           NumberText(protocol::IntPart(*value * 10 + 0.5) / 10.0) == text,
                       context() + QStringLiteral(": value field \"%1\"").arg(text));
        }
    }

    FieldsView m_view;
    serial::FakeSerialPort m_port;
    controller::frmMain m_controller;
    QByteArray m_arrived; // bytes delivered while open since the receive buffer was last emptied
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_receive";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication app(argc, argv); // the event loop that delivers the port's events
    fuzz::Reader in(data, size);
    Session session;
    session.run(in);
    return 0;
}
