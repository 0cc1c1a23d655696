#pragma once

#include <cstdint>
#include <optional>

#include <QByteArrayView>

// What the tool's receive handler reads from the bytes of one receive event. The bytes are taken
// as they came, with no check of address, function, byte count, length or CRC, so each reading
// says what it makes of bytes that are missing.
namespace protocol {

// The address the module answered from: byte 0; nullopt when no byte came.
std::optional<std::uint8_t> AnsweringAddress(QByteArrayView bytes);

// The new address in the reply to a change of address. The standard reply echoes the write
// (function 06 on register 0B 00, so its byte 3 is always 0, which is no address) and carries the
// new address in byte 5; any other reply carries it in byte 3. nullopt when that byte did not come.
std::optional<std::uint8_t> ChangedAddress(QByteArrayView bytes);

// The register values of a measurement reply, step by step: byte 2 is the byte count, and each
// step reads the next register, high byte first, from bytes 3 and 4, 5 and 6, ... A byte that did
// not come leaves the byte read in the step before (0 in the first step): a reply cut short
// repeats what it showed last.
class RegisterSteps {
public:
    explicit RegisterSteps(QByteArrayView reply) : m_reply(reply) {}

    // Half the byte count (rounded down); one step, on zero bytes, when no byte count came.
    int count() const;
    // The register of the next step.
    std::uint16_t next();

private:
    QByteArrayView m_reply;
    qsizetype m_at = 3;
    std::uint8_t m_high = 0;
    std::uint8_t m_low = 0;
};

} // namespace protocol
