#pragma once

#include <QString>

#include "record/exchange.h"

namespace recordwindow {

// The result in a few words ("无应答", "异常 02") for the history and the statistics.
QString ResultWords(record::Result result, std::uint8_t exceptionCode = 0);
// What the operator can do about it: wiring, address, baud rate, the exception spelled out.
QString ResultHint(record::Result result, std::uint8_t exceptionCode = 0, bool withRequest = true);
// The meaning of a Modbus exception code ("非法数据地址"); "未知异常码" for codes without one.
QString ExceptionMeaning(std::uint8_t code);
// The check's name as the window shows it, with its file name: "PM2.5 ≤ PM10 (pm25>pm10)".
QString CheckTitle(record::Flag flag);

} // namespace recordwindow
