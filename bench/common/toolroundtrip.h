#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bench {

struct HeadlessTool;

// The tool as a Modbus master, without its window (HeadlessTool), on the given device. Each poll is
// a click of comDoOnce, timed until the receive handler writes txtValue(0); the next poll goes out
// once that one is decoded. A poll whose reply does not come within two seconds is counted as lost
// and the next one is sent.
class ToolMaster {
public:
    // Runs start-up (and selects the baud rate when it is not 9600); error() says if the port is closed.
    ToolMaster(const std::string& device, int baud);
    ~ToolMaster();

    const std::string& error() const { return m_error; }
    // Sends `polls` polls, one after the other, and appends their times (ms) to `milliseconds`.
    // Returns the number of polls lost. Needs a QCoreApplication.
    int run(int polls, std::vector<double>& milliseconds);

private:
    std::unique_ptr<HeadlessTool> m_tool;
    std::string m_error;
};

} // namespace bench
