#pragma once

#include <array>
#include <cstdint>

// The Modbus RTU constants of the module's bus, for the tool, the command line and the simulated
// module alike.
namespace protocol {

inline constexpr std::uint8_t FunctionReadHolding = 0x03;
inline constexpr std::uint8_t FunctionReadInput = 0x04;
inline constexpr std::uint8_t FunctionWriteSingle = 0x06;
// Set in the function byte of a reply that reports an exception instead of the answer.
inline constexpr std::uint8_t ExceptionFlag = 0x80;

inline constexpr std::uint8_t ExceptionIllegalFunction = 0x01;
inline constexpr std::uint8_t ExceptionIllegalAddress = 0x02;
inline constexpr std::uint8_t ExceptionIllegalValue = 0x03;

// A read asks for 1 to 125 registers, the most that a 256-byte RTU frame carries.
inline constexpr std::uint16_t MaxReadCount = 125;

// RTU frame sizes: every request of this bus is 8 bytes; the shortest frame is address, function
// and CRC, the longest 256 bytes.
inline constexpr int RequestLength = 8;
inline constexpr int MinFrameLength = 4;
inline constexpr int MaxFrameLength = 256;

// The module answers a read at this address whatever its own address is, from its own address.
inline constexpr std::uint8_t ReadAddressStation = 0xFA;
// Function 06 on this register sets the module's bus address.
inline constexpr std::uint16_t AddressRegister = 0x0B00;
// The bus addresses a module can be given: 1 to 250.
inline constexpr std::uint8_t MinModuleAddress = 1;
inline constexpr std::uint8_t MaxModuleAddress = 250;

// The baud rates the module runs at, slowest first: the window's baud list and what a scan tries.
inline constexpr std::array<int, 4> ModuleBauds{2400, 4800, 9600, 19200};
// The rates a port may be opened at: the module's and the other usual rates of an RS-485 adapter.
inline constexpr std::array<int, 8> LineBauds{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace protocol
