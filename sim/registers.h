#pragma once

// The register map of the simulated sensor module, shared by the simulator and its tests (the
// Modbus constants are protocol/modbus.h). Measured values are unsigned tenths unless marked signed.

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
// The coarse dust that PM10 adds to PM2.5.
inline constexpr double CoarseMin = 1.0;
inline constexpr double CoarseMax = 100.0;
inline constexpr double TemperatureMin = 15.0;
inline constexpr double TemperatureMax = 35.0;
inline constexpr double HumidityMin = 30.0;
inline constexpr double HumidityMax = 70.0;

inline constexpr std::uint8_t DefaultAddress = 1;

} // namespace sim
