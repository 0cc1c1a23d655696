// Fuzzes the simulated module's request handling: the stream splitter and the sensor model, with
// any bytes. The input starts with the module's set-up and then is a small program:
//   a f p25hi p25lo p10hi p10lo s   address 1 + a % 250; bit 0 / bit 1 of f fix PM2.5 / PM10 at the
//                                    given tenths; s seeds the drift
//   op n b...                        n bytes b, by op % 5: 0 fed to the line, 1 fed with a valid CRC
//                                    appended, 2 a silence on the line (no bytes), 3 handed to the
//                                    model as one frame, 4 handed to it with a valid CRC appended
// Every frame the splitter yields, and every frame handed over directly, goes to the model; each
// reply must be a well-formed RTU frame with a valid CRC, at most 256 bytes long, from the module's
// own address, the answer that Modbus prescribes for the request, and no frame with a bad CRC gets
// one. The CRC here is computed on its own, not by the code under test.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "fuzz/fuzzcheck.h"
#include "protocol/modbus.h"
#include "sim/registers.h"
#include "sim/requeststream.h"
#include "sim/sensormodel.h"
#include "tests/support/modbusreference.h"

namespace {

using testsupport::WithReferenceCrc;

bool CrcHolds(QByteArrayView frame) {
    if (frame.size() < 3) {
        return false;
    }
    const std::uint16_t crc = testsupport::ReferenceCrc(frame.chopped(2));
    return static_cast<std::uint8_t>(frame[frame.size() - 2]) == (crc & 0xFF) &&
           static_cast<std::uint8_t>(frame[frame.size() - 1]) == (crc >> 8);
}

std::uint8_t At(const QByteArray& bytes, qsizetype i) {
    return static_cast<std::uint8_t>(bytes[i]);
}
std::uint16_t WordAt(const QByteArray& bytes, qsizetype i) {
    return static_cast<std::uint16_t>(At(bytes, i) << 8 | At(bytes, i + 1));
}

sim::SensorConfig ReadConfig(fuzz::Reader& in) {
    sim::SensorConfig config;
    config.address = static_cast<std::uint8_t>(1 + in.byte() % protocol::MaxModuleAddress);
    const std::uint8_t fixed = in.byte();
    const std::uint16_t pm25 = in.word();
    const std::uint16_t pm10 = in.word();
    if (fixed & 1) {
        config.pm25 = pm25 / 10.0;
    }
    if (fixed & 2) {
        config.pm10 = pm10 / 10.0;
    }
    config.seed = in.byte();
    return config;
}

class Session {
public:
    explicit Session(const sim::SensorConfig& config) : m_config(config), m_model(config) {}

    void run(fuzz::Reader& in) {
        while (!in.atEnd()) {
            const int op = in.byte() % 5;
            QByteArray bytes = op == 2 ? QByteArray() : in.bytes(in.byte());
            if (op == 1 || op == 4) {
                bytes = WithReferenceCrc(bytes);
            }
            switch (op) {
            case 0:
            case 1:
                feed(bytes);
                break;
            case 2:
                silence();
                break;
            default:
                handle(bytes);
                break;
            }
        }
    }

private:
    // The splitter yields 8-byte frames with a valid CRC, in the order they stand on the line, and
    // keeps no such run waiting; what it keeps is the end of what arrived.
    void feed(const QByteArray& bytes) {
        m_line += bytes;
        const QList<QByteArray> frames = m_stream.feed(bytes);
        for (const QByteArray& frame : frames) {
            const auto where = [&] {
                return QStringLiteral("line %1, frame %2").arg(fuzz::Hex(m_line), fuzz::Hex(frame));
            };
            FUZZ_CHECK(frame.size() == protocol::RequestLength && CrcHolds(frame), where());
            const qsizetype found = m_line.indexOf(frame, m_taken);
            FUZZ_CHECK(found >= 0, where() + QStringLiteral(": not on the line after the frame before"));
            m_taken = found + frame.size();
            handle(frame);
        }
        const qsizetype pending = m_stream.pending();
        FUZZ_CHECK(pending >= 0 && pending <= m_line.size() - m_taken && pending <= protocol::MaxFrameLength,
                   QStringLiteral("line %1, %2 bytes waiting").arg(fuzz::Hex(m_line)).arg(pending));
        const QByteArrayView waiting = QByteArrayView(m_line).last(pending);
        for (qsizetype i = 0; i + protocol::RequestLength <= waiting.size(); ++i) {
            FUZZ_CHECK(!CrcHolds(waiting.sliced(i, protocol::RequestLength)),
                       QStringLiteral("line %1: a whole request waits untaken").arg(fuzz::Hex(m_line)));
        }
    }

    // After a silence what waited is one frame if its CRC holds, and nothing waits any more.
    void silence() {
        const QByteArray waiting = m_line.right(m_stream.pending());
        const std::optional<QByteArray> frame = m_stream.silence();
        const auto where = [&] {
            return QStringLiteral("line %1, waiting %2").arg(fuzz::Hex(m_line), fuzz::Hex(waiting));
        };
        FUZZ_CHECK(m_stream.pending() == 0, where());
        const bool expected = waiting.size() >= protocol::MinFrameLength && CrcHolds(waiting);
        FUZZ_CHECK(frame.has_value() == expected, where());
        if (frame) {
            FUZZ_CHECK(*frame == waiting, where() + QStringLiteral(", frame ") + fuzz::Hex(*frame));
            handle(*frame);
        }
        m_line.clear();
        m_taken = 0;
    }

    void handle(const QByteArray& request) {
        const std::uint8_t address = m_model.address();
        const std::optional<QByteArray> reply = m_model.handleRequest(request);
        const auto where = [&] {
            return QStringLiteral("module %1, request %2, reply %3")
                .arg(address)
                .arg(fuzz::Hex(request), reply ? fuzz::Hex(*reply) : QStringLiteral("none"));
        };
        const bool valid = request.size() >= protocol::MinFrameLength &&
                           request.size() <= protocol::MaxFrameLength && CrcHolds(request);
        const std::uint8_t station = request.size() >= 2 ? At(request, 0) : 0;
        const std::uint8_t function = request.size() >= 2 ? At(request, 1) : 0;
        const bool fixedLength = function == protocol::FunctionReadHolding ||
                                 function == protocol::FunctionReadInput ||
                                 function == protocol::FunctionWriteSingle;
        // A module at 250 itself takes reads sent there as its own, all but the address request.
        const bool exactAddressRequest =
            request.size() == protocol::RequestLength && WordAt(request, 2) == 0 && WordAt(request, 4) == 1;
        const bool addressRequest = station == protocol::ReadAddressStation &&
                                    function == protocol::FunctionReadHolding &&
                                    (address != protocol::ReadAddressStation || exactAddressRequest);
        const bool addressed = valid && (station == address || addressRequest) &&
                               (!fixedLength || request.size() == protocol::RequestLength);
        FUZZ_CHECK(reply.has_value() == addressed, where());
        if (!reply) {
            FUZZ_CHECK(m_model.address() == address, where());
            return;
        }
        const QByteArray& r = *reply;
        FUZZ_CHECK(r.size() >= 5 && r.size() <= protocol::MaxFrameLength && CrcHolds(r), where());
        FUZZ_CHECK(At(r, 0) == address, where() + QStringLiteral(": not from the module's own address"));

        if (addressRequest) {
            QByteArray expected;
            expected.append(static_cast<char>(address)).append('\x03').append('\x02').append('\x00');
            expected.append(static_cast<char>(address));
            FUZZ_CHECK(r == WithReferenceCrc(expected), where());
            return;
        }
        const std::uint16_t reg = fixedLength ? WordAt(request, 2) : 0;
        const std::uint16_t value = fixedLength ? WordAt(request, 4) : 0;
        const std::optional<std::uint8_t> exception = ExpectedException(function, reg, value);
        if (exception) {
            FUZZ_CHECK(r ==
                           WithReferenceCrc(QByteArray(1, static_cast<char>(address))
                                                .append(static_cast<char>(function | protocol::ExceptionFlag))
                                                .append(static_cast<char>(*exception))),
                       where() + QStringLiteral(": expected exception %1").arg(*exception));
            FUZZ_CHECK(m_model.address() == address, where());
            return;
        }
        FUZZ_CHECK(At(r, 1) == function, where());
        if (function == protocol::FunctionWriteSingle) {
            // The standard echo; the module answers from the old address and takes the new one.
            FUZZ_CHECK(r == request && m_model.address() == value, where());
            return;
        }
        FUZZ_CHECK(At(r, 2) == 2 * value && r.size() == 5 + 2 * value, where());
        FUZZ_CHECK(m_model.address() == address, where());
        checkReadings(r, reg, value, where);
    }

    // The exception a request that reaches the module earns, if any.
    static std::optional<std::uint8_t> ExpectedException(std::uint8_t function, std::uint16_t reg,
                                                         std::uint16_t value) {
        switch (function) {
        case protocol::FunctionReadHolding:
        case protocol::FunctionReadInput:
            if (value == 0 || value > protocol::MaxReadCount) {
                return protocol::ExceptionIllegalValue;
            }
            if (reg + value > sim::RegisterCount) {
                return protocol::ExceptionIllegalAddress;
            }
            return std::nullopt;
        case protocol::FunctionWriteSingle:
            if (reg != protocol::AddressRegister) {
                return protocol::ExceptionIllegalAddress;
            }
            if (value < protocol::MinModuleAddress || value > protocol::MaxModuleAddress) {
                return protocol::ExceptionIllegalValue;
            }
            return std::nullopt;
        default:
            return protocol::ExceptionIllegalFunction;
        }
    }

    // Fixed readings read back as set; while one of them drifts, PM10 is never below PM2.5.
    void checkReadings(const QByteArray& r, std::uint16_t start, std::uint16_t count,
                       const auto& where) const {
        const auto reading = [&](std::uint16_t reg) -> std::optional<std::uint16_t> {
            if (reg < start || reg >= start + count) {
                return std::nullopt;
            }
            return WordAt(r, 3 + 2 * (reg - start));
        };
        const std::optional<std::uint16_t> pm25 = reading(sim::RegPm25);
        const std::optional<std::uint16_t> pm10 = reading(sim::RegPm10);
        if (pm25 && m_config.pm25) {
            FUZZ_CHECK(*pm25 == Tenths(*m_config.pm25), where());
        }
        if (pm10 && m_config.pm10) {
            FUZZ_CHECK(*pm10 == Tenths(*m_config.pm10), where());
        }
        if (pm25 && pm10 && !(m_config.pm25 && m_config.pm10)) {
            FUZZ_CHECK(*pm10 >= *pm25, where());
        }
    }

    static std::uint16_t Tenths(double value) { return static_cast<std::uint16_t>(std::lround(value * 10)); }

    sim::SensorConfig m_config;
    sim::SensorModel m_model;
    sim::RequestStream m_stream;
    QByteArray m_line;     // bytes fed since the last silence
    qsizetype m_taken = 0; // end of the last frame taken from m_line
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in(data, size);
    Session session(ReadConfig(in));
    session.run(in);
    return 0;
}
