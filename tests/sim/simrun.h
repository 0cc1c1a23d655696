#pragma once

#include <chrono>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace simtest {

// One run of the simulator binary named by VT28C71_SIM, started with the given options.
class SimRun {
public:
    explicit SimRun(const QStringList& options);
    ~SimRun();
    SimRun(const SimRun&) = delete;
    SimRun& operator=(const SimRun&) = delete;

    // Waits for the device path on the first output line; false when the program ends or stays
    // silent instead.
    bool waitForDevice(int timeoutMs = 15000);
    const QString& device() const { return device_; }
    QProcess& process() { return process_; }
    // Sends the signal and waits for the program to end; false when it does not end in time.
    bool signalAndWait(int signal, int timeoutMs = 15000);

private:
    QProcess process_;
    QString device_;
};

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
