#pragma once

#include <chrono>

#include <QByteArray>
#include <QList>
#include <QString>

namespace simtest {

// A client on the device in raw mode that writes bytes and watches what comes back.
class RawLine {
public:
    explicit RawLine(const QString& path);
    ~RawLine();
    RawLine(const RawLine&) = delete;
    RawLine& operator=(const RawLine&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool write(const QByteArray& bytes);

    struct Arrival {
        QList<QByteArray> reads;             // each read as it came
        QByteArray bytes;                    // all of them
        std::chrono::milliseconds lastAt{0}; // from the call to the last read with data
        bool hungUp = false;                 // the line was closed under the client
    };
    // Collects what arrives until at least minBytes are in and then quietMs pass without more, the
    // line hangs up, or timeoutMs run out.
    Arrival collect(qsizetype minBytes, int quietMs = 300, int timeoutMs = 10000);

private:
    int fd_ = -1;
};

// Bytes from hex text such as "01 03 00 00 00 02 C4 0B".
QByteArray Hex(const char* text);

} // namespace simtest
