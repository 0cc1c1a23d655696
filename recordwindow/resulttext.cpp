/*
 * Turns exchange results, Modbus exception codes and check flags into translated words for the
 * window. The functions keep no state and look the text up at each call, so calling them again
 * after a language change gives the new language. ResultWords names what happened and ResultHint
 * says what to do about it, handing exceptions on to ExceptionMeaning. The texts share the
 * translation context "RecordWindow", which has to stay the same for their translations to be
 * found.
 */
#include "recordwindow/resulttext.h"

#include <QCoreApplication>

#include "protocol/hextext.h"

namespace recordwindow {

// Codes without a case of their own, such as 0x00, 0x07 and 0x09, end in the default text, so the
// result is never empty.
QString ExceptionMeaning(std::uint8_t code) {
    switch (code) {
    case 0x01:
        return QCoreApplication::translate("RecordWindow", "非法功能码（模块不支持该功能）");
    case 0x02:
        return QCoreApplication::translate("RecordWindow", "非法数据地址（寄存器不存在，请检查起始地址和数据长度）");
    case 0x03:
        return QCoreApplication::translate("RecordWindow", "非法数据值（请检查数据长度或写入的值）");
    case 0x04:
        return QCoreApplication::translate("RecordWindow", "从站设备故障");
    case 0x05:
        return QCoreApplication::translate("RecordWindow", "已确认，正在处理");
    case 0x06:
        return QCoreApplication::translate("RecordWindow", "从站设备忙，请稍后重试");
    case 0x08:
        return QCoreApplication::translate("RecordWindow", "存储奇偶性差错");
    case 0x0A:
        return QCoreApplication::translate("RecordWindow", "网关路径不可用");
    case 0x0B:
        return QCoreApplication::translate("RecordWindow", "网关目标设备无响应");
    default:
        return QCoreApplication::translate("RecordWindow", "未知异常码");
    }
}

// exceptionCode matters only for Result::Exception and is ignored for the other results. Only the
// number is shown here; its meaning comes from ResultHint.
QString ResultWords(record::Result result, std::uint8_t exceptionCode) {
    using record::Result;
    switch (result) {
    case Result::Ok:
        return QCoreApplication::translate("RecordWindow", "正常");
    case Result::NoReply:
        return QCoreApplication::translate("RecordWindow", "无应答");
    case Result::CrcError:
        return QCoreApplication::translate("RecordWindow", "CRC 错误");
    case Result::Exception:
        return QCoreApplication::translate("RecordWindow", "异常 %1").arg(protocol::FormatHex(exceptionCode));
    case Result::Short:
        return QCoreApplication::translate("RecordWindow", "应答不完整");
    case Result::WrongAddress:
        return QCoreApplication::translate("RecordWindow", "地址不符");
    case Result::WrongFunction:
        return QCoreApplication::translate("RecordWindow", "功能码不符");
    case Result::Noise:
        return QCoreApplication::translate("RecordWindow", "噪声");
    case Result::LateReply:
        return QCoreApplication::translate("RecordWindow", "迟到的应答");
    case Result::LineLost:
        return QCoreApplication::translate("RecordWindow", "串口断开");
    case Result::LineBack:
        return QCoreApplication::translate("RecordWindow", "串口恢复");
    case Result::WrongEcho:
        return QCoreApplication::translate("RecordWindow", "回显错误");
    }
    // Reached only by a value that none of the cases name. Leaving out a default lets a compiler
    // that checks enum switches point out a new result without words.
    return {};
}

// An empty hint means there is nothing to advise, as for Ok. withRequest changes the text for
// Noise alone.
QString ResultHint(record::Result result, std::uint8_t exceptionCode, bool withRequest) {
    using record::Result;
    switch (result) {
    case Result::Ok:
        return {};
    case Result::NoReply:
        return QCoreApplication::translate("RecordWindow", "请检查设备地址、波特率和 A/B 接线");
    case Result::CrcError:
        return QCoreApplication::translate("RecordWindow", "请检查接线、终端电阻和波特率");
    // An exception is a proper reply from the device, so the hint explains the code instead of the
    // wiring: code 0x02 gives the text about an illegal data address.
    case Result::Exception:
        return ExceptionMeaning(exceptionCode);
    case Result::Short:
        return QCoreApplication::translate("RecordWindow", "应答中断：请检查波特率和接线，轮询间隔是否过短");
    case Result::WrongAddress:
        return QCoreApplication::translate("RecordWindow", "应答来自其他地址：请检查设备地址，总线上是否有其他设备");
    case Result::WrongFunction:
        return QCoreApplication::translate("RecordWindow", "应答的功能码与请求不符：请检查总线上的设备");
    case Result::Noise:
        // Bytes that came without a request point to something else sending on the bus. With a
        // request they may also be a garbled reply, so the other text adds baud rate and
        // termination.
        if (!withRequest)
            return QCoreApplication::translate(
                "RecordWindow", "没有请求时收到的字节：总线上是否有其他主站或设备在发送？也请检查屏蔽和接地");
        return QCoreApplication::translate(
            "RecordWindow", "收到的字节不是对该请求的应答：请检查波特率、屏蔽、接地、终端电阻，总线上是否有其他主站");
    case Result::LateReply:
        return QCoreApplication::translate(
            "RecordWindow", "模块应答慢于轮询：这是前一个请求的应答，请加长定时时长");
    case Result::LineLost:
        return QCoreApplication::translate("RecordWindow", "设备已断开（USB 转换器拔出？），串口已关闭");
    case Result::LineBack:
        return QCoreApplication::translate("RecordWindow", "串口重新打开");
    case Result::WrongEcho:
        return QCoreApplication::translate(
            "RecordWindow", "转换器回显的请求与发出的不同：请检查转换器和接线；没有回显的线路请在串口选项中关闭回显");
    }
    return {};
}

// Most titles state the condition that should hold, while the name in brackets is the flag's own:
// FlagPm25AbovePm10 is titled as PM2.5 not above PM10. A flag without a case shows its bare name.
QString CheckTitle(record::Flag flag) {
    const QString name = QLatin1String(record::FlagName(flag));
    switch (flag) {
    case record::FlagPm25AbovePm10:
        return QCoreApplication::translate("RecordWindow", "PM2.5 不大于 PM10 (%1)").arg(name);
    case record::FlagRange:
        return QCoreApplication::translate("RecordWindow", "读数在量程内 (%1)").arg(name);
    case record::FlagFrozen:
        return QCoreApplication::translate("RecordWindow", "读数在变化 (%1)").arg(name);
    case record::FlagWarmUp:
        return QCoreApplication::translate("RecordWindow", "预热 (%1)").arg(name);
    case record::FlagInterval:
        return QCoreApplication::translate("RecordWindow", "轮询间隔够长 (%1)").arg(name);
    }
    return name;
}

} // namespace recordwindow
