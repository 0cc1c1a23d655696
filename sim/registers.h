#pragma once

// The register map and protocol constants of the simulated sensor module, shared by the simulator and
// its tests. Measured values are unsigned tenths unless marked signed.

#include <cstdint>

namespace sim {

// Holding registers (function 03; function 04 reads the same ones).
enum Register : std::uint16_t {
    RegPm25 = 0,        // PM2.5, 0.1 ug/m3
    RegPm10 = 1,        // PM10, 0.1 ug/m3; never below PM2.5 while both drift
    RegPm1 = 2,         // PM1.0, 0.1 ug/m3; a share of PM2.5
    RegTemperature = 3, // air temperature, 0.1 degC, signed 16-bit
    RegHumidity = 4,    // relative humidity, 0.1 %
    RegStatus = 5,      // status word, fixed
    RegFirmware = 6,    // firmware version, fixed: high byte major, low byte minor
    RegModel = 7,       // model number, fixed
    RegInterval = 8,    // sampling interval in seconds, fixed
    RegisterCount = 9,
};

inline constexpr std::uint16_t StatusOk = 0;
inline constexpr std::uint16_t FirmwareVersion = 0x0100;
inline constexpr std::uint16_t ModelNumber = 2871;
inline constexpr std::uint16_t SamplingIntervalSeconds = 1;

// Ranges the drifting values walk in (ug/m3, degC, %RH).
inline constexpr double Pm25Min = 5.0;
inline constexpr double Pm25Max = 150.0;
inline constexpr double Pm10Max = 250.0;
inline constexpr double TemperatureMin = 15.0;
inline constexpr double TemperatureMax = 35.0;
inline constexpr double HumidityMin = 30.0;
inline constexpr double HumidityMax = 70.0;

// Bus addresses: every address the tool can set, 1 to 250. 250 is also the address request:
// function 03 sent there is answered by the module whatever its own address, with
// <own> 03 02 00 <own> CRC (a module at 250 answers only the request for register 0 so).
inline constexpr std::uint8_t DefaultAddress = 1;
inline constexpr std::uint8_t MinAddress = 1;
inline constexpr std::uint8_t MaxAddress = 250;
inline constexpr std::uint8_t AddressRequestStation = 0xFA;

// Function 06 on this register sets the bus address (value 1..250); the echo comes from the old one.
inline constexpr std::uint16_t AddressRegister = 0x0B00;

inline constexpr std::uint8_t FunctionReadHolding = 0x03;
inline constexpr std::uint8_t FunctionReadInput = 0x04;
inline constexpr std::uint8_t FunctionWriteSingle = 0x06;
inline constexpr std::uint8_t ExceptionFlag = 0x80;

inline constexpr std::uint8_t ExceptionIllegalFunction = 0x01;
inline constexpr std::uint8_t ExceptionIllegalAddress = 0x02;
inline constexpr std::uint8_t ExceptionIllegalValue = 0x03;

// A read asks for 1..125 registers (the most a 256-byte RTU frame carries).
inline constexpr std::uint16_t MaxReadCount = 125;

// RTU frame sizes: the shortest frame is address, function, CRC; the longest 256 bytes.
inline constexpr int RequestLength = 8;
inline constexpr int MinFrameLength = 4;
inline constexpr int MaxFrameLength = 256;

} // namespace sim
